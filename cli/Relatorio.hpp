// The export report and the options shared by `gerar` and `exportar`:
// every value written differently from the catalogue, one JSON object a line.
#pragma once

#include "cargabal/Achados.hpp"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cli {

// One finding as a JSON line (without the line break).
std::string LinhaJson(const cargabal::Achado& achado);

// The report file, opened before any load file is touched so that a path that
// cannot be written is refused up front rather than lost at the end.
class ArquivoRelatorio {
public:
    // Empty, with the message in `erro`, when the file cannot be created.
    static std::optional<ArquivoRelatorio> Abre(const std::string& caminho, std::string& erro);

    // Writes every finding and closes the file; false, with the message in
    // `erro`, when a byte could not be written.
    bool Grava(const std::vector<cargabal::Achado>& achados, std::string& erro);

private:
    struct FechaArquivo {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    ArquivoRelatorio(std::string caminho, std::FILE* arquivo)
        : FCaminho(std::move(caminho)), FArquivo(arquivo) {}

    std::string FCaminho;
    std::unique_ptr<std::FILE, FechaArquivo> FArquivo;
};

// A regional separator that cannot be mistaken for a digit, a blank or the
// end of a record, and that the scale's code page holds.
bool SeparadorValido(char16_t c);

// The message for --decimal/--milhar values that cannot be used together;
// empty when they can.
std::string ProblemaSeparadores(std::optional<char16_t> decimal, std::optional<char16_t> milhar);

// After a generation: the report, and the one-line summary on standard error
// when anything beyond cut texts reached the files. Returns the exit status.
int ConcluiAchados(const std::vector<cargabal::Achado>& achados,
                   std::optional<ArquivoRelatorio>& relatorio);

} // namespace cli
