// `cargabal exportar --acompanhar`: exports, then keeps the folder current,
// exporting again whenever a row the export reads has changed.
#pragma once

#include "app/Configuracao.hpp"
#include "cargabal/ZADeCargaBal.hpp"

#include <functional>
#include <optional>
#include <string>

namespace cli {

// What one export uses: the settings files with the command's options over
// them. Read at start and again on SIGHUP.
struct TAjustesExportacao {
    loja::TConfiguracao Configuracao;
    cargabal::TZADeCargaBalModelo Modelo = cargabal::TZADeCargaBalModelo::modFilizola;
    std::string Pasta;
    bool PrecoFuturo = false;
};

struct TOpcoesAcompanhar {
    int IntervaloSegundos = 60;
    std::optional<std::string> Canal; // LISTEN on it as well
    bool Estrito = false;             // a refused load is a failed export
};

// Reads the settings; empty, with the reason already on standard error, when
// they cannot be used.
using TLeAjustes = std::function<std::optional<TAjustesExportacao>()>;

// Runs until SIGTERM or SIGINT, then returns 0 once the export in hand is
// done. SIGHUP reads the settings again. Everything it has to say goes to
// standard error as plain lines, for the system journal.
int Acompanha(const TLeAjustes& leAjustes, const TOpcoesAcompanhar& opcoes);

} // namespace cli
