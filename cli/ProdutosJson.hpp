// Reading the product file of `cargabal gerar`: a JSON array of load records
// whose members are the record's properties under their exact names.
#pragma once

#include "cargabal/ZADeCargaBal.hpp"

#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace cli {

// Bad input: the message names the record (counting from 1) and the member.
class EEntradaInvalida : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The product stream itself failed (a read error, not bad content).
class EFalhaLeituraProdutos : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The file is read as a stream and never held whole; what the parser holds is
// one value (or one run of blanks and brackets between values) at a time,
// and such a run past this many bytes is refused as bad input.
inline constexpr std::size_t LimiteTrechoProdutosJson = 16u * 1024 * 1024;

// Nesting past this depth is refused: records have three levels.
inline constexpr int LimiteAninhamentoProdutosJson = 512;

// The text for a message: at most a short excerpt, whole characters.
std::string Trecho(std::string_view texto);

// Reads the stream to its end and hands each complete record to `cada`, in
// order, as soon as its object closes. The record is the reader's: `cada`
// may change or empty it, and the next one starts afresh. Throws
// EEntradaInvalida at the first fault (records before it were handed over)
// and EFalhaLeituraProdutos when the stream cannot be read.
void LeProdutosJson(std::istream& entrada,
                    const std::function<void(cargabal::TZADeCargaBalItem&)>& cada);

// Hands a complete record over with its ownership, and gives back an empty
// one, as fresh as a new one, for the reader to fill next (or null: the
// reader makes one). Records then cost no allocation once a few are about.
using EntregaRegistro = std::function<std::unique_ptr<cargabal::TZADeCargaBalItem>(
    std::unique_ptr<cargabal::TZADeCargaBalItem>)>;

// The same, handing each record over with its ownership, so that it may
// outlive the reading (another thread writes it into the load).
void LeProdutosJson(std::istream& entrada, const EntregaRegistro& cada);

// A text already in memory, appending one record per array element to
// `destino`.
void LeProdutosJson(std::string_view texto, cargabal::TZADeCargaBalItens& destino);

// The same as the first form, through the general JSON library's parser: far
// slower, kept as the reference the reader's own scanner must agree with on
// every input (records, messages and their positions).
void LeProdutosJsonReferencia(std::istream& entrada,
                              const std::function<void(cargabal::TZADeCargaBalItem&)>& cada);

// An enumerator name of TZADeCargaBalModelo, without regard to case.
std::optional<cargabal::TZADeCargaBalModelo> ModeloPorNome(std::string_view nome);

} // namespace cli
