// The export report, --estrito and the separator options of `cargabal gerar`:
// what reaches the scale differently from the catalogue is never silent.
#include "comum/PastaTemporaria.hpp"
#include "comum/Processo.hpp"

#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using testes::Executa;
using testes::PastaTemporaria;
using ::testing::HasSubstr;

// Uses the executable named by ORBITRA_CARGABAL when that variable is set, and the path fixed at
// build time otherwise.
std::string Exe() {
    const char* outro = std::getenv("ORBITRA_CARGABAL");
    return outro != nullptr ? outro : CARGABAL_EXE;
}

// Runs `gerar` with the product list read from standard input ("-") and fed with `json`. The
// `extras` go after the fixed options, which is how each test adds --relatorio, --estrito or
// separators.
testes::ResultadoProcesso Gerar(const std::string& json, const fs::path& destino,
                                const std::string& modelo, std::vector<std::string> extras = {}) {
    std::vector<std::string> argv = {Exe(),        "gerar", "--modelo",  modelo,
                                     "--produtos", "-",     "--destino", destino.string()};
    argv.insert(argv.end(), extras.begin(), extras.end());
    return Executa(argv, json);
}

// Splits on LF only. Text after the last LF is dropped, so "a\nb" gives {"a"} and an empty text
// gives no lines.
std::vector<std::string> Linhas(const std::string& texto) {
    std::vector<std::string> linhas;
    std::size_t inicio = 0;
    for (std::size_t fim; (fim = texto.find('\n', inicio)) != std::string::npos; inicio = fim + 1) {
        linhas.push_back(texto.substr(inicio, fim - inicio));
    }
    return linhas;
}

// True when the folder has no entries, which the tests use to show that a refused run wrote
// nothing. The folder must exist, because the std::filesystem iterator throws otherwise.
bool Vazia(const fs::path& pasta) {
    return fs::directory_iterator(pasta) == fs::directory_iterator{};
}

// One product of each kind of finding, for classic Toledo (six-digit code).
const std::string kProdutosComAchados = R"([
  {"Codigo": 1, "Descricao": "QUEIJO", "ValorVenda": "10.00"},
  {"Codigo": 12345678, "Descricao": "CODIGO LONGO", "ValorVenda": "5.00"},
  {"Codigo": 1, "Descricao": "REPETIDO", "ValorVenda": "3.00"},
  {"Codigo": 4, "Descricao": "LINHA1\r\nLINHA2", "ValorVenda": "0"},
  {"Codigo": 5, "Descricao": "PIZZA🍕", "ValorVenda": "2.00"}
])";

TEST(CliRelatorio, CadaAchadoUmaLinhaJsonEResumoNaSaidaDeErro) {
    PastaTemporaria pasta;
    const fs::path raiz = pasta.Caminho();
    const fs::path carga = raiz / "carga";
    fs::create_directory(carga);
    const auto r = Gerar(kProdutosComAchados, carga, "modToledo",
                         {"--relatorio", (raiz / "relatorio.jsonl").string()});
    // The findings do not fail the run: it exits with 0, and standard error sums up each kind of
    // finding.
    ASSERT_EQ(r.Saida, 0) << r.Err;
    EXPECT_THAT(r.Err, HasSubstr("Carga com diferenças do cadastro: 1 número cortado"));
    EXPECT_THAT(r.Err, HasSubstr("1 código repetido"));
    EXPECT_THAT(r.Err, HasSubstr("1 preço não positivo"));
    const auto relatorio = Linhas(testes::LeArquivo(raiz / "relatorio.jsonl"));
    // Each expected report line must appear whole and byte for byte, in any order.
    const auto tem = [&](const std::string& linha) {
        return std::find(relatorio.begin(), relatorio.end(), linha) != relatorio.end();
    };
    EXPECT_TRUE(tem(R"({"codigo":12345678,"arquivo":"TXITENS.TXT","linha":2,"campo":"Codigo",)"
                    R"("valor":"12345678","gravado":"123456","tipo":"numero-cortado"})"))
        << testes::LeArquivo(raiz / "relatorio.jsonl");
    EXPECT_TRUE(tem(R"({"codigo":1,"arquivo":"TXITENS.TXT","linha":3,"campo":"Codigo",)"
                    R"("valor":"1","gravado":"000001","tipo":"codigo-repetido"})"));
    // The price "0" is reported as "0.00" and written as six zeros.
    EXPECT_TRUE(tem(R"({"codigo":4,"arquivo":"TXITENS.TXT","linha":4,"campo":"ValorVenda",)"
                    R"("valor":"0.00","gravado":"000000","tipo":"preco-nao-positivo"})"))
        << testes::LeArquivo(raiz / "relatorio.jsonl");
    const std::string itens = testes::LeArquivo(carga / "TXITENS.TXT");
    // Five lines for five products: the cut code, the duplicate and the zero price are written,
    // not dropped.
    EXPECT_EQ(std::count(itens.begin(), itens.end(), '\n'), 5); // one line a product
    // The CR LF inside the description becomes two spaces, so it cannot split the record.
    EXPECT_THAT(itens, HasSubstr("LINHA1  LINHA2"));
    EXPECT_THAT(itens, HasSubstr("PIZZA??"));
}

TEST(CliRelatorio, EstritoNaoGravaNadaENomeiaOsProdutos) {
    PastaTemporaria pasta;
    const fs::path raiz = pasta.Caminho();
    const auto r = Gerar(kProdutosComAchados, pasta.Caminho(), "modToledo", {"--estrito"});
    // Exit code 3 means --estrito found something. Standard error names each product with its
    // field and values, and standard output stays empty.
    EXPECT_EQ(r.Saida, 3);
    EXPECT_THAT(r.Err, HasSubstr("nenhum arquivo foi gravado"));
    EXPECT_THAT(r.Err, HasSubstr("produto 12345678: Codigo \"12345678\" gravado como \"123456\""));
    EXPECT_THAT(r.Err, HasSubstr("produto 4: ValorVenda 0.00 não é positivo"));
    EXPECT_EQ(r.Out, "");
    EXPECT_TRUE(Vazia(pasta.Caminho()));

    // A list that fits writes the same files as without the option, even
    // with texts cut to their fields.
    const std::string bom =
        R"([{"Codigo": 1, "Descricao": ")" + std::string(80, 'A') + R"(", "ValorVenda": "1.00"}])";
    fs::create_directory(raiz / "a");
    fs::create_directory(raiz / "b");
    // The same input goes into two folders, once with --estrito and once without, and the item
    // files are then compared byte for byte.
    ASSERT_EQ(Gerar(bom, raiz / "a", "modToledoMGV6", {"--estrito"}).Saida, 0);
    ASSERT_EQ(Gerar(bom, raiz / "b", "modToledoMGV6").Saida, 0);
    EXPECT_EQ(testes::LeArquivo(raiz / "a" / "ITENSMGV.TXT"),
              testes::LeArquivo(raiz / "b" / "ITENSMGV.TXT"));
}

TEST(CliRelatorio, SeparadoresQueCorromperiamOsPrecos) {
    PastaTemporaria pasta;
    const fs::path raiz = pasta.Caminho();
    // Each case must be a usage error: a digit as decimal separator, a space or a tab, two
    // multibyte thousands separators, and one character used for both.
    const std::vector<std::vector<std::string>> casos = {
        {"--decimal", "5"},           {"--milhar", " "},
        {"--decimal", "\t"},          {"--milhar", "\xC2\xA0"},
        {"--milhar", "\xE2\x80\xAF"}, {"--decimal", ",", "--milhar", ","},
    };
    for (const auto& extras : casos) {
        const auto r = Gerar(R"([{"Codigo": 1}])", pasta.Caminho(), "modUranoURF32", extras);
        EXPECT_EQ(r.Saida, 2) << extras.back();
        EXPECT_THAT(r.Err, HasSubstr("--")) << extras.back();
    }
    // All six runs were refused before writing. This check must come before the accepted run
    // below, which does write into the folder.
    EXPECT_TRUE(Vazia(pasta.Caminho()));
    EXPECT_EQ(Gerar(R"([{"Codigo": 1}])", pasta.Caminho(), "modUranoURF32",
                    {"--decimal", "\xE2\x82\xAC", "--milhar", "'"})
                  .Saida,
              0);
}

TEST(CliRelatorio, RelatorioQueNaoPodeSerGravadoERecusadoAntes) {
    PastaTemporaria pasta;
    const fs::path raiz = pasta.Caminho();
    fs::create_directory(raiz / "carga");
    // Two unusable report paths: one whose parent folder does not exist, and the load folder
    // itself.
    for (const fs::path& relatorio : {raiz / "falta" / "r.jsonl", raiz / "carga"}) {
        const auto r = Gerar(R"([{"Codigo": 1}])", raiz / "carga", "modFilizola",
                             {"--relatorio", relatorio.string()});
        // The load folder stays empty, so the report path is rejected before any load file is
        // written.
        EXPECT_EQ(r.Saida, 2);
        EXPECT_THAT(r.Err, HasSubstr("relatório \"" + relatorio.string() + "\""));
        EXPECT_TRUE(Vazia(raiz / "carga"));
    }
}

TEST(CliRelatorio, RelatorioEmPastaSomenteLeitura) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root writes anywhere; run again as an unprivileged user";
    }
    PastaTemporaria pasta;
    const fs::path raiz = pasta.Caminho();
    fs::create_directory(raiz / "carga");
    fs::create_directory(raiz / "ro");
    // Read and search only: without write permission, the report file cannot be created there.
    fs::permissions(raiz / "ro", fs::perms::owner_read | fs::perms::owner_exec);
    const auto r = Gerar(R"([{"Codigo": 1}])", raiz / "carga", "modFilizola",
                         {"--relatorio", (raiz / "ro" / "r.jsonl").string()});
    // Write permission is given back right after the run, before any expectation is checked.
    fs::permissions(raiz / "ro", fs::perms::owner_all);
    EXPECT_EQ(r.Saida, 2);
    EXPECT_THAT(r.Err, HasSubstr("permissão negada"));
    EXPECT_TRUE(Vazia(raiz / "carga"));
}

} // namespace
