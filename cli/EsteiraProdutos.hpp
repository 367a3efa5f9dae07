// Reading product records on one thread while another writes them into the
// load, so that parsing the text and writing the lines overlap on two cores.
#pragma once

#include "cargabal/Registros.hpp"
#include "cli/ProdutosJson.hpp"

#include <functional>
#include <memory>

namespace cli {

// Runs `le`, which reads records and gives each to the function it receives,
// while every record reaches `destino` on a second thread, in order. When
// both fail, the destination's failure is the one thrown: it concerns a
// record before the one the reader stopped at, as with one thread doing both.
// Once the destination failed, the reader is stopped (the function it was
// given throws). Records come back to the reader's thread to be filled
// again, so that no memory is freed by a thread other than its own. Where no
// thread can be had, one thread does both.
void LeEmDoisTempos(const std::function<void(const EntregaRegistro&)>& le,
                    const std::function<void(cargabal::TZADeCargaBalItem&)>& destino);

} // namespace cli
