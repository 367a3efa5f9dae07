// The version query against the loopback server: what goes on the wire and
// what comes back for each kind of answer.
#include "atualizacao/ConsultaVersao.hpp"

#include "ServidorTeste.hpp"
#include "comum/PastaTemporaria.hpp"

#include <gtest/gtest.h>

using namespace atualizacao;

namespace {

// Fixture with one temporary folder and one loopback server, shared by every test in the suite.
// Both are created once, the server on the folder's path, and deleted in reverse order, so the
// server is gone before its folder.
class ConsultaVersaoTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Pasta = new testes::PastaTemporaria();
        Servidor = new testes::ServidorTeste(Pasta->Caminho());
    }
    static void TearDownTestSuite() {
        delete Servidor;
        delete Pasta;
    }
    // Runs before every test. The tests then read Servidor->Registro() as holding only their own
    // requests; for example, the empty-log check after an empty name depends on it.
    void SetUp() override { Servidor->Limpa(); }
    static testes::PastaTemporaria* Pasta;
    static testes::ServidorTeste* Servidor;
};
testes::PastaTemporaria* ConsultaVersaoTest::Pasta = nullptr;
testes::ServidorTeste* ConsultaVersaoTest::Servidor = nullptr;

TEST_F(ConsultaVersaoTest, SendsOneAuthenticatedGetWithTheEncodedName) {
    // The name has a space, non-ASCII letters, '&' and '='. Each must be percent-encoded so that
    // the server reads one projeto parameter and decodes back the same name. The base URL ends in
    // '/', yet the logged path has a single slash before getversao.
    const auto p = ConsultarVersao("Orbitra Atualização&x=1", Servidor->Url() + "/");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Projeto(), "Orbitra Atualização&x=1"); // the server decoded the same name
    EXPECT_EQ(p->Versao(), 7);
    EXPECT_EQ(p->Url(), "http://x/a.zip");
    EXPECT_EQ(p->NomeEXE(), "A.exe");
    // One log line means exactly one request. The space becomes %20 rather than '+', 'ç' becomes
    // its two UTF-8 bytes %C3%A7, '&' becomes %26 and '=' becomes %3D.
    EXPECT_EQ(Servidor->Registro(),
              "GET /getversao?projeto=Orbitra%20Atualiza%C3%A7%C3%A3o%26x%3D1 cache= "
              "auth=Basic dmFuZHJlbDpxZXRwcnVu\n");
}

TEST_F(ConsultaVersaoTest, EmptyNameSendsNothingAndBlankNameSendsNoParameter) {
    // An empty name gives no record, and the next check shows that no request reached the server.
    EXPECT_EQ(ConsultarVersao("", Servidor->Url()), nullptr);
    EXPECT_EQ(Servidor->Registro(), "");
    // A name of only spaces still sends a request, but with no projeto parameter: the logged path
    // ends right after getversao. The server then names the project "<ausente>".
    const auto p = ConsultarVersao("   ", Servidor->Url());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Projeto(), "<ausente>");
    EXPECT_EQ(Servidor->Registro().substr(0, 15), "GET /getversao ");
}

// No record, and a reason that says what really happened.
TEST_F(ConsultaVersaoTest, AnswersThatGiveNothing) {
    // Each project name makes the test server give one kind of answer. The second string is the
    // reason ConsultarVersaoDetalhada must report for it.
    const std::pair<std::string, std::string> casos[] = {
        {"NaoExiste", "respondeu 404"},
        {"Erro", "respondeu 500"},
        {"Vazio", "respondeu sem conteúdo"},
    };
    for (const auto& [projeto, falha] : casos) {
        EXPECT_EQ(ConsultarVersao(projeto, Servidor->Url()), nullptr) << projeto;
        EXPECT_EQ(ConsultarVersaoDetalhada(projeto, Servidor->Url()).Falha, falha);
    }
    // Nothing listens on port 9 of the loopback; a bad address fails too.
    const auto recusada = ConsultarVersaoDetalhada("OrbitraAtualizacao", "http://127.0.0.1:9");
    EXPECT_EQ(recusada.Programa, nullptr);
    EXPECT_EQ(recusada.Falha, "não respondeu (a conexão com o servidor foi recusada ou o "
                              "servidor está inacessível)");
    // An address whose scheme is neither http nor https fails with its own reason, different from
    // the refused connection above.
    const auto invalida = ConsultarVersaoDetalhada("OrbitraAtualizacao", "nada://isto");
    EXPECT_EQ(invalida.Programa, nullptr);
    EXPECT_EQ(invalida.Falha, "não respondeu (o endereço não usa http nem https)");
    // A good answer leaves Falha empty.
    EXPECT_EQ(ConsultarVersaoDetalhada("OrbitraAtualizacao", Servidor->Url()).Falha, "");
}

TEST_F(ConsultaVersaoTest, AnswersThatGiveAnEmptyRecord) {
    // These answers still give a record, not null, but with version 0. Only Maiuscula still yields
    // the exe name.
    for (const char* projeto : {"NaoJson", "Numero", "Texto", "Maiuscula"}) {
        SCOPED_TRACE(projeto);
        const auto p = ConsultarVersao(projeto, Servidor->Url());
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->Versao(), 0);
        EXPECT_EQ(p->NomeEXE(), projeto == std::string("Maiuscula") ? "A.exe" : "");
    }
    // Fields the client does not know do not spoil the answer: version and URL still come through.
    const auto extra = ConsultarVersao("Extra", Servidor->Url());
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(extra->Versao(), 7);
    EXPECT_EQ(extra->Url(), "http://x/a.zip");
}

// With no settings file in the folder, the server address falls back to a default.
TEST(ServidorAtualizacao, ReadFromTheSettingsFileNeverWritten) {
    testes::PastaTemporaria pasta;
    EXPECT_EQ(LeServidorAtualizacao(pasta.Caminho()), "http://localhost:8084");
    const std::string ini =
        "[bd]\nhost=x\n[Atualizacao]\nServidor = http://updates.example:8084 \n";
    testes::EscreveArquivo(pasta / "arquivo.ini", ini);
    EXPECT_EQ(LeServidorAtualizacao(pasta.Caminho()), "http://updates.example:8084");
    // Reading leaves the file byte for byte as written.
    EXPECT_EQ(testes::LeArquivo(pasta / "arquivo.ini"), ini);
    // A key with an empty value gives the default too.
    testes::EscreveArquivo(pasta / "arquivo.ini", "[atualizacao]\nservidor=\n");
    EXPECT_EQ(LeServidorAtualizacao(pasta.Caminho()), "http://localhost:8084");
}

} // namespace
