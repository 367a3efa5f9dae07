// `cargabal versao`: the real program on real executables.
#include "FabricaPE.hpp"
#include "comum/PastaTemporaria.hpp"

#include <cstdio>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {

// Exit status, standard output and standard error of one run of the program.
struct Resultado {
    int Saida;
    std::string Texto;
    std::string Erros;
};

// Runs the program at CARGABAL_CLI with "versao" and `argumentos` through the shell. The caller
// quotes the arguments itself. Standard error goes to erros.txt in the folder and is read after
// the run.
Resultado Roda(const testes::PastaTemporaria& pasta, const std::string& argumentos) {
    const std::string erros = pasta / "erros.txt";
    const std::string comando =
        std::string("'") + CARGABAL_CLI + "' versao " + argumentos + " 2>'" + erros + "'";
    std::FILE* p = ::popen(comando.c_str(), "r");
    std::string texto;
    char buffer[4096];
    // Reads standard output in 4 KiB chunks until fread returns 0 at its end.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) {
        texto.append(buffer, n);
    }
    // pclose waits for the program to end. WEXITSTATUS takes its exit code from the wait status.
    const int estado = ::pclose(p);
    return {WEXITSTATUS(estado), texto, testes::LeArquivo(erros)};
}

// One JSON object per line, in the order the files were given. A file with no version data still
// gets a line, and the exit status is still 0.
TEST(VersaoCli, OneJsonObjectPerFileWithRawAndReportedValues) {
    testes::PastaTemporaria pasta;
    auto r = testes::Recurso("VANDREL Sistemas", "OrbitraNFCe", "1, 0, 0, 5");
    r.Valores.push_back({"Comments", "Caixa ç"});
    testes::CriaExecutavel(pasta / "pdv.exe", r);
    testes::EscreveArquivo(pasta / "texto.txt", "sem versão");
    const auto res = Roda(pasta, "'" + (pasta / "pdv.exe") + "' '" + (pasta / "texto.txt") + "'");
    EXPECT_EQ(res.Saida, 0) << res.Erros;
    // Index just past the first newline, where the second object starts.
    const auto linha2 = res.Texto.find('\n') + 1;
    // ordered_json keeps key order, so comparing the dumps checks order too. The order is arquivo
    // first, then the ten standard fields (empty when absent), then the extra Comments, then the
    // two derived values.
    const auto pdv = nlohmann::ordered_json::parse(res.Texto.substr(0, linha2));
    EXPECT_EQ(pdv.dump(), nlohmann::ordered_json({{"arquivo", pasta / "pdv.exe"},
                                                  {"CompanyName", "VANDREL Sistemas"},
                                                  {"FileDescription", ""},
                                                  {"FileVersion", "1, 0, 0, 5"},
                                                  {"InternalName", ""},
                                                  {"LegalCopyright", ""},
                                                  {"LegalTrademarks", ""},
                                                  {"OriginalFilename", ""},
                                                  {"ProductName", "OrbitraNFCe"},
                                                  {"ProductVersion", ""},
                                                  {"Comments", "Caixa ç"},
                                                  {"ProductNameReportado", "OrbitraPDV"},
                                                  {"Versao", 0}})
                              .dump());
    // Plain json here: only the values of the second line are checked, not the order of its keys.
    const auto texto = nlohmann::json::parse(res.Texto.substr(linha2));
    EXPECT_EQ(texto["CompanyName"], "");
    EXPECT_EQ(texto["Versao"], 0);
}

TEST(VersaoCli, UsageAndMissingFiles) {
    testes::PastaTemporaria pasta;
    const auto ajuda = Roda(pasta, "--help");
    EXPECT_EQ(ajuda.Saida, 0);
    EXPECT_NE(ajuda.Texto.find("Exemplo: cargabal versao"), std::string::npos);
    // No file at all is a usage error, exit status 2.
    EXPECT_EQ(Roda(pasta, "").Saida, 2);
    // A missing file gives exit status 2 and nothing on standard output. The quoted path goes to
    // standard error.
    const auto falta = Roda(pasta, "'" + (pasta / "nao-existe.exe") + "'");
    EXPECT_EQ(falta.Saida, 2);
    EXPECT_EQ(falta.Texto, "");
    EXPECT_EQ(falta.Erros, "Arquivo não encontrado: \"" + pasta / "nao-existe.exe" + "\"\n");
    // Not files to read: named as what they are, and a pipe is never opened
    // (that would wait for ever).
    ASSERT_EQ(::mkfifo((pasta / "fila").c_str(), 0600), 0);
    // A folder, a device and a named pipe in one run. Each gets its own line on standard error, in
    // the order given.
    const auto outros = Roda(pasta, "'" + pasta.Texto() + "' /dev/null '" + (pasta / "fila") + "'");
    EXPECT_EQ(outros.Saida, 2);
    EXPECT_EQ(outros.Texto, "");
    EXPECT_EQ(outros.Erros, "Não é um arquivo comum (é uma pasta): \"" + pasta.Texto() +
                                "\"\n"
                                "Não é um arquivo comum (é um dispositivo): \"/dev/null\"\n"
                                "Não é um arquivo comum (é um pipe nomeado): \"" +
                                pasta / "fila" + "\"\n");
}

} // namespace
