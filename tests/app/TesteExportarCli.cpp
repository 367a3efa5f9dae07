// `cargabal exportar` end to end: the real program against the test server.
#include "BancoTeste.hpp"

#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

namespace {

using testes::BancoTeste;
using testes::LeArquivo;
using testes::PastaTemporaria;
using ::testing::HasSubstr;

// Result of one run of the program: its exit code and everything it wrote to stdout and stderr,
// read back from files after it ended.
struct Saida {
    int Status;
    std::string Out, Err;
};

// Quotes one word for the POSIX shell that std::system starts. The text goes between single
// quotes, and each single quote inside becomes '\'' (close, escaped quote, reopen), so a'b turns
// into 'a'\''b'. Paths and arguments with spaces or quotes then reach the program as one argument
// each.
std::string Aspas(const std::string& s) {
    std::string r = "'";
    for (char c : s) {
        r += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return r + "'";
}

// Runs the built program's exportar subcommand with the given arguments and sends stdout and
// stderr to out.txt and err.txt in the test folder. It then reads both files back. Each call
// overwrites the two files, so a run never sees what an earlier one printed.
Saida Executa(const PastaTemporaria& pasta, const std::vector<std::string>& args) {
    std::string comando = Aspas(ORBITRA_CARGABAL) + " exportar";
    for (const auto& a : args) {
        comando += " " + Aspas(a);
    }
    comando += " >" + Aspas(pasta / "out.txt") + " 2>" + Aspas(pasta / "err.txt");
    const int status = std::system(comando.c_str());
    // A normal exit gives its exit code. A run that ends any other way, such as by a signal, gives
    // -1, which no case below expects.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, LeArquivo(pasta / "out.txt"),
            LeArquivo(pasta / "err.txt")};
}

// Each test gets a freshly seeded database, an empty destino folder, and a loja.ini that points at
// that folder and uses CRLF line endings.
class ExportarCli : public ::testing::Test {
protected:
    void SetUp() override {
        EXIGE_POSTGRES();
        FBanco = std::make_unique<BancoTeste>();
        // QUEIJO has 0 in the last column and PÃO has 0.75. The tests treat that column as the
        // future price, so --preco-futuro keeps only PÃO.
        FBanco->Sql("INSERT INTO grupo VALUES (1, 'FRIOS');"
                    "INSERT INTO produto VALUES (1, 'QUEIJO', 39.9, 30, 1, 'KG', NULL, 0),"
                    "(2, 'PÃO', 0.5, 1, 1, 'KU', NULL, 0.75);");
        std::filesystem::create_directory(FPasta / "destino");
        FIni = FPasta / "loja.ini";
        // The model named here is not among the window's choices, so a plain run goes through the
        // fallback the first test asserts.
        testes::EscreveArquivo(FIni, FBanco->Ini("[cargabalanca]\r\nmodelo=Ramuza\r\ncaminho=" +
                                                 (FPasta / "destino") + "\r\n"));
    }
    PastaTemporaria FPasta;
    std::unique_ptr<BancoTeste> FBanco;
    std::string FIni;
};

// Only --ini is given, so the model and folder come from the file. Stdout carries exactly the path
// of the written file plus a newline, and the ini must be byte for byte what it was before the
// run.
TEST_F(ExportarCli, ExportaComOArquivoIniSemGravaLo) {
    const std::string antes = LeArquivo(FIni);
    // "Ramuza" is no make of the window: Filizola, as the window does.
    const Saida s = Executa(FPasta, {"--ini", FIni});
    ASSERT_EQ(s.Status, 0) << s.Err;
    // The unknown model name is echoed on stderr while the exit code stays 0.
    EXPECT_THAT(s.Err, HasSubstr("Ramuza"));
    EXPECT_EQ(s.Out, (FPasta / "destino/CADTXT.TXT") + "\n");
    const std::string cad = LeArquivo(FPasta / "destino/CADTXT.TXT");
    EXPECT_THAT(cad, HasSubstr("QUEIJO"));
    EXPECT_THAT(cad, HasSubstr("P\xC3O")); // Windows-1252
    EXPECT_EQ(LeArquivo(FIni), antes);
}

// Both spellings of the model, plain lower case and with the MOD prefix, must pick the same
// writer. --destino replaces the file's caminho, so the output lands in outra. The second pass
// overwrites the first pass's TXITENS.TXT.
TEST_F(ExportarCli, OpcoesSobrepoemModeloPastaEPrecoFuturo) {
    std::filesystem::create_directory(FPasta / "outra");
    for (const char* modelo : {"toledo", "MODTOLEDO"}) {
        SCOPED_TRACE(modelo);
        const Saida s = Executa(FPasta, {"--ini", FIni, "--modelo", modelo, "--destino",
                                         FPasta / "outra", "--preco-futuro"});
        ASSERT_EQ(s.Status, 0) << s.Err;
        EXPECT_EQ(s.Out, (FPasta / "outra/TXITENS.TXT") + "\n");
        const std::string itens = LeArquivo(FPasta / "outra/TXITENS.TXT");
        EXPECT_THAT(itens, HasSubstr("P\xC3O"));
        EXPECT_THAT(itens, ::testing::Not(HasSubstr("QUEIJO"))); // no future price
    }
}

// Usage and setup mistakes end with code 2. Failures found while running, such as database or
// destination folder errors, end with code 1. In every case the message goes to stderr and stdout
// stays empty.
TEST_F(ExportarCli, ErrosDeUsoDoBancoEDoGerador) {
    struct Caso {
        std::vector<std::string> Args;
        int Status;
        std::string Mensagem;
    };
    // This ini's [bd] section names a database the server lacks, and the server's own message must
    // reach stderr.
    const std::string ruim = FPasta / "ruim.ini";
    testes::EscreveArquivo(ruim, "[bd]\nhost=" + BancoTeste::Host() + "\nnome=nao_existe_db\n");
    // The interval cases reject zero, a unit suffix and 86401. The channel cases reject an empty
    // name and a 64-character one. A destination of only spaces counts as none given, unlike a
    // missing folder, which has its own message.
    const Caso casos[] = {
        {{"--ini", FIni, "--modelo", "Balanca"}, 2, "Balanca"},
        {{"--ini", FIni, "--destino"}, 2, "--destino"},
        {{"--ini", FIni, "--formato", "x"}, 2, "--formato"},
        {{"--ini", FPasta / "falta.ini"}, 2, "falta.ini"},
        {{"--ini", FPasta / "falta.ini", "--acompanhar"}, 2, "falta.ini"},
        {{"--ini", FIni, "--intervalo", "5"}, 2, "só valem com --acompanhar"},
        {{"--ini", FIni, "--acompanhar", "--intervalo", "0"}, 2, "Intervalo inválido: \"0\""},
        {{"--ini", FIni, "--acompanhar", "--intervalo", "10s"}, 2, "Intervalo inválido"},
        {{"--ini", FIni, "--acompanhar", "--intervalo", "86401"}, 2, "Intervalo inválido"},
        {{"--ini", FIni, "--acompanhar", "--canal", ""}, 2, "Nome de canal inválido"},
        {{"--ini", FIni, "--acompanhar", "--canal", std::string(64, 'c')},
         2,
         "Nome de canal inválido"},
        {{"--ini", ruim}, 1, "database \"nao_existe_db\" does not exist"},
        {{"--ini", FIni, "--destino", FPasta / "nao-existe"}, 1, "Diretorio informado não existe!"},
        {{"--ini", FIni, "--destino", "  "},
         1,
         "Informe o diretório onde serão gerados os arquivos de carga!"},
    };
    for (const Caso& c : casos) {
        // The expected message labels each pass, so a failure shows which case broke.
        SCOPED_TRACE(c.Mensagem);
        const Saida s = Executa(FPasta, c.Args);
        EXPECT_EQ(s.Status, c.Status) << s.Err;
        EXPECT_THAT(s.Err, HasSubstr(c.Mensagem));
        EXPECT_EQ(s.Out, "");
    }
    // --help needs no ini at all, prints its usage to stdout and exits with code 0.
    const Saida ajuda = Executa(FPasta, {"--help"});
    EXPECT_EQ(ajuda.Status, 0);
    EXPECT_THAT(ajuda.Out, HasSubstr("Exemplo: cargabal exportar"));
}

// The [bd] section appended to loja.ini sets a one-second limit. The trava object holds a lock on
// produto for the whole run, so the export's query waits and ends with code 1. The destino folder
// is left empty rather than holding a partial file.
TEST_F(ExportarCli, TabelaBloqueadaTerminaNoTempoLimiteDoArquivoIni) {
    testes::EscreveArquivo(FIni, LeArquivo(FIni) + "[bd]\r\ntempo_limite=1\r\n");
    testes::TravaTabela trava(*FBanco, "produto");
    const Saida s = Executa(FPasta, {"--ini", FIni});
    EXPECT_EQ(s.Status, 1);
    EXPECT_THAT(s.Err, HasSubstr("passou do tempo limite de 1 s"));
    EXPECT_EQ(s.Out, "");
    EXPECT_TRUE(std::filesystem::is_empty(FPasta / "destino"));
}

} // namespace

namespace {

TEST_F(ExportarCli, TextoComQuebraECodigoLongoNoRelatorioEEstrito) {
    FBanco->Sql("INSERT INTO produto VALUES (12345678, E'LINHA1\\r\\nLINHA2', 5, 10, 1, 'KG', "
                "NULL, 0);");
    const std::string relatorio = FPasta / "relatorio.jsonl";
    const std::string destino = FPasta / "destino";
    Saida s = Executa(FPasta, {"--ini", FIni, "--modelo", "Toledo", "--relatorio", relatorio});
    ASSERT_EQ(s.Status, 0) << s.Err;
    EXPECT_THAT(s.Err, HasSubstr("1 número cortado"));
    const std::string itens = LeArquivo(destino + "/TXITENS.TXT");
    EXPECT_EQ(std::count(itens.begin(), itens.end(), '\n'), 3); // one line a product
    EXPECT_THAT(itens, HasSubstr("LINHA1  LINHA2"));
    const std::string achados = LeArquivo(relatorio);
    EXPECT_THAT(achados, HasSubstr(R"({"codigo":12345678,"arquivo":"TXITENS.TXT","linha":3,)"
                                   R"("campo":"Codigo","valor":"12345678","gravado":"123456",)"
                                   R"("tipo":"numero-cortado"})"));
    EXPECT_THAT(achados, HasSubstr(R"("tipo":"controle-trocado")"));

    // The file is removed first, so the emptiness check below proves --estrito wrote nothing.
    // Strict mode turns the same finding into exit code 3.
    std::filesystem::remove(destino + "/TXITENS.TXT");
    s = Executa(FPasta, {"--ini", FIni, "--modelo", "Toledo", "--estrito"});
    EXPECT_EQ(s.Status, 3);
    EXPECT_THAT(s.Err, HasSubstr("produto 12345678: Codigo"));
    EXPECT_TRUE(std::filesystem::is_empty(destino));
}

} // namespace
