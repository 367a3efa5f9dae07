// The update command end to end: a program folder with real executables, the
// loopback version service and archive, and a shell that records the launch.
#include "Dubles.hpp"
#include "FabricaPE.hpp"
#include "FabricaZip.hpp"
#include "ServidorTeste.hpp"
#include "atualizacao/uAtualizacaoAPI.hpp"
#include "comum/PastaTemporaria.hpp"

#include <gtest/gtest.h>
#include <map>
#include <unistd.h>

using namespace atualizacao;
namespace fs = std::filesystem;

namespace {

// What the status windows were told, in order.
struct TStatusGravado : IStatusAtualizacao {
    // Mostra, Fecha and DefineMaximo append to one log shared by every window, so the order across
    // runs shows. Position and text keep only their latest value.
    explicit TStatusGravado(std::vector<std::string>& log) : Log(log) {}
    void Mostra() override { Log.push_back("mostra"); }
    void Fecha() override { Log.push_back("fecha"); }
    void DefineMaximo(std::int32_t m) override { Log.push_back("maximo " + std::to_string(m)); }
    void DefinePosicao(std::int32_t p) override { Posicao = p; }
    void DefineTexto(const std::string& t) override { Texto = t; }
    std::vector<std::string>& Log;
    std::int32_t Posicao = -99;
    std::string Texto;
};

// Every entry of a folder, hidden ones included, with the bytes of each file.
std::map<std::string, std::string> Fotografia(const fs::path& pasta) {
    // Keys are paths relative to the folder, and values are file bytes or "<pasta>". Comparing two
    // snapshots catches any entry added, removed or changed.
    std::map<std::string, std::string> foto;
    for (const auto& e : fs::recursive_directory_iterator(pasta)) {
        foto[e.path().lexically_relative(pasta).string()] =
            e.is_directory() ? "<pasta>" : testes::LeArquivo(e.path());
    }
    return foto;
}

class AtualizacaoAPITest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Raiz = new testes::PastaTemporaria();
        Servidor = new testes::ServidorTeste(Raiz->Caminho() / "servidor");
        Modelos = new testes::PastaTemporaria();
        for (const auto& [nome, versao] : {std::pair{"v3.exe", "3.0.0.1"}, {"v4.exe", "4.2.0.0"}}) {
            testes::CriaExecutavel(*Modelos / nome,
                                   testes::Recurso("VANDREL Sistemas", ProdutoAtualizador, versao));
        }
        testes::CriaExecutavel(*Modelos / "alheio.exe",
                               testes::Recurso("Outra Empresa", ProdutoAtualizador, "9"));
    }
    // The server's root lies under Raiz, so it is removed before Raiz.
    static void TearDownTestSuite() {
        delete Modelos;
        delete Servidor;
        delete Raiz;
    }

    // Every test starts from a service that answers 4, an archive holding v4, and an arquivo.ini
    // pointing the updater at the loopback server.
    void SetUp() override {
        Servidor->Limpa();
        // The service says 4, and the archive holds version 4 unless a test says otherwise.
        Servico(4);
        Arquivo({{"Atualizador.exe", Modelo("v4.exe")}});
        testes::EscreveArquivo(Programa / "arquivo.ini",
                               "[atualizacao]\nservidor=" + Servidor->Url() + "\n");
    }

    static std::string Modelo(const char* nome) { return testes::LeArquivo(*Modelos / nome); }
    void Copia(const char* modelo, const std::string& nome) {
        testes::EscreveArquivo(Programa / nome, Modelo(modelo));
    }
    // The version answer names the version, the archive's URL on the same server and the
    // executable name to give the unpacked updater.
    void Servico(int versao, const std::string& url = "/arquivos/atualizador.zip") {
        testes::EscreveArquivo(Servidor->Raiz() / "versoes" / "OrbitraAtualizacao.json",
                               R"({"projeto":"OrbitraAtualizacao","versao":)" +
                                   std::to_string(versao) + R"(,"url":")" + Servidor->Url(url) +
                                   R"(","nomeexe":"Atualizador.exe"})");
    }
    void Arquivo(const std::vector<testes::TEntradaZip>& entradas) {
        testes::CriaZip(Servidor->Raiz() / "arquivos" / "atualizador.zip", entradas);
    }

    // Runs the menu command and the UI thread until the run has ended.
    void Executa() {
        Api.VerificarAtualizacao();
        ASSERT_TRUE(Fila.Processa([&] { return !Api.EmAndamento(); }));
    }
    // Counts archive requests in the server's log. The version query goes to /getversao, so it is
    // not counted.
    int Downloads() const {
        const std::string r = Servidor->Registro();
        int n = 0;
        for (auto p = r.find("GET /arquivos/"); p != std::string::npos;
             p = r.find("GET /arquivos/", p + 1)) {
            ++n;
        }
        return n;
    }
    std::vector<std::string> Pasta() const {
        std::vector<std::string> nomes;
        for (const auto& e : fs::directory_iterator(Programa.Caminho())) {
            nomes.push_back(e.path().filename().string());
        }
        std::sort(nomes.begin(), nomes.end());
        return nomes;
    }
    // Shell records opened paths as a list, so a single launch compares against a one-entry list.
    std::vector<fs::path> Lancado(const std::string& nome) const { return {Programa / nome}; }

    static testes::PastaTemporaria* Raiz;
    static testes::ServidorTeste* Servidor;
    static testes::PastaTemporaria* Modelos;
    testes::PastaTemporaria Programa;
    testes::TPastaFixa PastaPrograma{Programa.Caminho()};
    testes::TFilaUI Fila;
    testes::TShellGravado Shell;
    std::vector<std::string> LogStatus;
    std::vector<TStatusGravado*> Janelas;
    // Declared after every member it refers to, so they are built before it and destroyed after
    // it. Each run's factory call makes a new window, and Janelas keeps a pointer to it while the
    // API owns it.
    TAtualizacaoAPI Api{{PastaPrograma, Fila, Shell, [this] {
                             auto j = std::make_unique<TStatusGravado>(LogStatus);
                             Janelas.push_back(j.get());
                             return j;
                         }}};
};
testes::PastaTemporaria* AtualizacaoAPITest::Raiz = nullptr;
testes::ServidorTeste* AtualizacaoAPITest::Servidor = nullptr;
testes::PastaTemporaria* AtualizacaoAPITest::Modelos = nullptr;

TEST_F(AtualizacaoAPITest, NoCopyDownloadsUnpacksAndLaunches) {
    Executa();
    // Downloaded, unpacked under the name from the version answer, and launched, with no warning.
    EXPECT_EQ(Shell.Abertos, Lancado("Atualizador.exe"));
    EXPECT_TRUE(Shell.Avisos.empty());
    EXPECT_EQ(Downloads(), 1);
    EXPECT_EQ(Pasta(), (std::vector<std::string>{"Atualizador.exe", "arquivo.ini"}));
    const auto tamanho = fs::file_size(Servidor->Raiz() / "arquivos" / "atualizador.zip");
    // The maximum is the archive's size in bytes, set before the window is shown, and the window
    // is closed at the end.
    EXPECT_EQ(LogStatus,
              (std::vector<std::string>{"maximo " + std::to_string(tamanho), "mostra", "fecha"}));
    ASSERT_EQ(Janelas.size(), 1u);
}

TEST_F(AtualizacaoAPITest, CurrentCopyIsLaunchedWithoutDownload) {
    Copia("v4.exe", "Atualizador.exe");
    Copia("v3.exe", "Atualizador.exe_OrbitraAtualizacao_3"); // retired earlier: not a copy
    Executa();
    EXPECT_EQ(Shell.Abertos, Lancado("Atualizador.exe"));
    EXPECT_EQ(Downloads(), 0);
    // No download happened, so the download objects were never made.
    EXPECT_EQ(Api.DMAtualizacaoAPI(), nullptr);
    // Only the version request reached the server.
    EXPECT_EQ(Servidor->Registro(), "GET /getversao?projeto=OrbitraAtualizacao cache= "
                                    "auth=Basic dmFuZHJlbDpxZXRwcnVu\n");
}

TEST_F(AtualizacaoAPITest, OutdatedCopyIsRetiredAndReplaced) {
    // The v3 copy is renamed with the _3 suffix and kept byte for byte, and the archive's v4 takes
    // its name.
    Copia("v3.exe", "Atualizador.exe");
    Executa();
    EXPECT_EQ(Shell.Abertos, Lancado("Atualizador.exe"));
    EXPECT_EQ(Downloads(), 1);
    EXPECT_EQ(Pasta(),
              (std::vector<std::string>{"Atualizador.exe", "Atualizador.exe_OrbitraAtualizacao_3",
                                        "arquivo.ini"}));
    EXPECT_EQ(testes::LeArquivo(Programa / "Atualizador.exe_OrbitraAtualizacao_3"),
              Modelo("v3.exe"));
    EXPECT_EQ(testes::LeArquivo(Programa / "Atualizador.exe"), Modelo("v4.exe"));
}

TEST_F(AtualizacaoAPITest, TwoCopiesAreBothRetired) {
    // Copies are found by their version resource, whatever their name or extension case. Each is
    // retired under its own version suffix, and the new file is named from the version answer.
    Copia("v4.exe", "A.exe");
    Copia("v3.exe", "B.EXE");
    Executa();
    EXPECT_EQ(Shell.Abertos, Lancado("Atualizador.exe"));
    EXPECT_EQ(Downloads(), 1);
    EXPECT_EQ(Pasta(), (std::vector<std::string>{"A.exe_OrbitraAtualizacao_4", "Atualizador.exe",
                                                 "B.EXE_OrbitraAtualizacao_3", "arquivo.ini"}));
}

TEST_F(AtualizacaoAPITest, OnlyTheMakersExecutablesCount) {
    // A .dll with the maker's resource and an .exe of another maker are not copies, and both are
    // left as they were.
    Copia("v4.exe", "Atualizador.dll");
    Copia("alheio.exe", "Alheio.exe");
    Executa();
    EXPECT_EQ(Shell.Abertos, Lancado("Atualizador.exe"));
    EXPECT_EQ(Downloads(), 1);
    EXPECT_EQ(Pasta(), (std::vector<std::string>{"Alheio.exe", "Atualizador.dll", "Atualizador.exe",
                                                 "arquivo.ini"}));
}

TEST_F(AtualizacaoAPITest, ServiceUnreachableLaunchesThePresentCopy) {
    // Port 9 on loopback refuses the connection, so the existing copy is launched without being
    // checked.
    testes::EscreveArquivo(Programa / "arquivo.ini",
                           "[atualizacao]\nservidor=http://127.0.0.1:9\n");
    Copia("v3.exe", "Atualizador.exe");
    Executa();
    EXPECT_EQ(Shell.Abertos, Lancado("Atualizador.exe"));
    EXPECT_EQ(Api.DMAtualizacaoAPI(), nullptr);
    EXPECT_EQ(Api.Desfecho(), TAtualizacaoAPI::TDesfecho::CopiaNaoConferida);
    EXPECT_EQ(Api.FalhaDoServico(), "o serviço de atualização (http://127.0.0.1:9) não respondeu "
                                    "(a conexão com o servidor foi recusada ou o servidor está "
                                    "inacessível)");
}

TEST_F(AtualizacaoAPITest, NoCopyAndNoServiceEndsWithAClearMessage) {
    testes::EscreveArquivo(Programa / "arquivo.ini",
                           "[atualizacao]\nservidor=http://127.0.0.1:9\n");
    // With no copy to fall back on, the failure is thrown from VerificarAtualizacao itself and not
    // told through the shell.
    try {
        Api.VerificarAtualizacao();
        FAIL() << "esperava erro";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("http://127.0.0.1:9) não respondeu"),
                  std::string::npos)
            << e.what();
    }
    EXPECT_TRUE(Shell.Abertos.empty());
    // An error status is told as such, and an answer without an address too.
    testes::EscreveArquivo(Programa / "arquivo.ini",
                           "[atualizacao]\nservidor=" + Servidor->Url("/erro/500") + "\n");
    try {
        Api.VerificarAtualizacao();
        ADD_FAILURE() << "esperava erro";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("/erro/500) respondeu 500. Verifique"),
                  std::string::npos)
            << e.what();
    }
    testes::EscreveArquivo(Programa / "arquivo.ini",
                           "[atualizacao]\nservidor=" + Servidor->Url() + "\n");
    // An answer with no url is also an error, and nothing is downloaded.
    testes::EscreveArquivo(Servidor->Raiz() / "versoes" / "OrbitraAtualizacao.json",
                           R"({"versao":4})");
    EXPECT_THROW(Api.VerificarAtualizacao(), std::runtime_error);
    EXPECT_EQ(Downloads(), 0);
}

TEST_F(AtualizacaoAPITest, OneCommandDownloadsAtMostOnce) {
    // The service says 4 but the archive holds 3, so after the download the updater still is not
    // current. The user is warned and nothing is launched.
    Arquivo({{"Atualizador.exe", Modelo("v3.exe")}}); // the archive is still old
    Copia("v3.exe", "Atualizador.exe");
    Executa();
    EXPECT_TRUE(Shell.Abertos.empty());
    ASSERT_EQ(Shell.Avisos.size(), 1u);
    EXPECT_NE(Shell.Avisos[0].find("versão 3) é anterior à versão 4"), std::string::npos)
        << Shell.Avisos[0];
    // Runs the queue 200 ms longer to show that no second download or window follows.
    Fila.Processa([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(Downloads(), 1);
    EXPECT_EQ(Janelas.size(), 1u);
}

// Whatever goes wrong with the download, the folder stays byte for byte as it
// was, the user is told what happened, and the status window is closed.
TEST_F(AtualizacaoAPITest, FailedOrRefusedDownloadLeavesTheFolderAsItWas) {
    struct Caso {
        const char* Nome;
        std::string Url; // where the service points; empty: the good address
        std::vector<testes::TEntradaZip> Zip;
        std::string Mensagem;
        bool Levanta = false; // raised by the command instead of told
    };
    const auto v4 = Modelo("v4.exe");
    // Each case has its own program folder and API but shares the queue and the server.
    // "/cai/50000" cuts the transfer after 50000 bytes. 10737418240 bytes is 10240 MiB (divided by
    // 1048576), above the 512 MiB limit, so that case is thrown at once and not told to the user.
    const Caso casos[] = {
        {"404", "/arquivos/sumiu.zip", {}, "de \"URL\": o servidor respondeu 404."},
        {"cortado", "/cai/50000", {}, "\"URL\" falhou: a transferência foi interrompida"},
        {"entrada saindo da pasta",
         "",
         {{"Atualizador.exe", v4}, {"../evil.txt", "x"}},
         "de \"URL\" foi recusado: a entrada \"../evil.txt\" sairia da pasta do programa."},
        {"sem o atualizador",
         "",
         {{"leia.txt", "x"}, {"Alheio.exe", Modelo("alheio.exe")}},
         "foi recusado: o arquivo zip não contém o atualizador"},
        {"10 GiB anunciados",
         "/anuncia/10737418240/a.zip",
         {},
         "o servidor anuncia 10240 MiB, acima do limite de 512 MiB",
         true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.Nome);
        testes::PastaTemporaria programa;
        testes::TPastaFixa pasta{programa.Caminho()};
        testes::TShellGravado shell;
        std::vector<std::string> log;
        TAtualizacaoAPI api{
            {pasta, Fila, shell, [&] { return std::make_unique<TStatusGravado>(log); }}};
        testes::EscreveArquivo(programa / "arquivo.ini",
                               "[atualizacao]\nservidor=" + Servidor->Url() + "\n");
        testes::EscreveArquivo(programa / "Atualizador.exe", Modelo("v3.exe"));
        fs::create_directory(programa.Caminho() / "dados");
        testes::EscreveArquivo(programa / "dados/config.txt", "x=1");
        Servico(4, c.Url.empty() ? "/arquivos/atualizador.zip" : c.Url);
        // An empty list keeps the archive already on the server; these cases point the service
        // elsewhere anyway.
        if (!c.Zip.empty()) {
            Arquivo(c.Zip);
        }
        const auto antes = Fotografia(programa.Caminho());
        std::string mensagem;
        try {
            api.VerificarAtualizacao();
            ASSERT_TRUE(Fila.Processa([&] { return !api.EmAndamento(); }));
            ASSERT_EQ(shell.Avisos.size(), 1u);
            mensagem = shell.Avisos[0];
        } catch (const std::runtime_error& e) {
            mensagem = e.what();
        }
        EXPECT_EQ(c.Levanta, shell.Avisos.empty());
        const std::string url = Servidor->Url(c.Url.empty() ? "/arquivos/atualizador.zip" : c.Url);
        std::string esperada = c.Mensagem;
        // The literal "URL" in the expected text is swapped for the full address the service
        // pointed to.
        if (const auto p = esperada.find("URL"); p != std::string::npos) {
            esperada.replace(p, 3, url);
        }
        EXPECT_NE(mensagem.find(esperada), std::string::npos) << mensagem;
        if (!c.Levanta) {
            EXPECT_TRUE(mensagem.ends_with("A pasta do programa não foi alterada.")) << mensagem;
        }
        EXPECT_EQ(Fotografia(programa.Caminho()), antes);
        EXPECT_TRUE(shell.Abertos.empty());
        EXPECT_FALSE(api.EmAndamento());
        EXPECT_EQ(api.Desfecho(), TAtualizacaoAPI::TDesfecho::Falhou);
        // An empty log is allowed for failures that come before any window is shown.
        EXPECT_TRUE(log.empty() || log.back() == "fecha") << "the status window stayed open";
    }
}

// The desktop has no program for the updater: the user is told which file
// it is; the copy is current all the same.
TEST_F(AtualizacaoAPITest, LaunchFailureNamesTheFile) {
    Copia("v4.exe", "Atualizador.exe");
    // The launch is still recorded; only its outcome is a failure.
    Shell.FalhaAoAbrir = "nenhum programa da área de trabalho abre este tipo de arquivo";
    Executa();
    EXPECT_EQ(Shell.Abertos, Lancado("Atualizador.exe"));
    ASSERT_EQ(Shell.Avisos.size(), 1u);
    // The warning names the file and appends the desktop's reason, and the outcome stays
    // CopiaAtual because the copy was checked.
    EXPECT_EQ(Shell.Avisos[0], "O atualizador está atualizado em \"" +
                                   (Programa / "Atualizador.exe") +
                                   "\", mas não foi possível abri-lo: nenhum programa da área de "
                                   "trabalho abre este tipo de arquivo.");
    EXPECT_EQ(Api.Desfecho(), TAtualizacaoAPI::TDesfecho::CopiaAtual);
    EXPECT_GE(Fila.Aguardas(), 1); // the version query let the window paint
}

// The download goes under a temporary name, so a folder or a stale file
// named like the archive neither blocks the update nor is touched by it.
TEST_F(AtualizacaoAPITest, AnythingNamedLikeTheArchiveIsLeftAlone) {
    Copia("v3.exe", "Atualizador.exe");
    // A directory holding a file takes the archive's name inside the program folder.
    fs::create_directories(Programa / "atualizador.zip/ocupado");
    Executa();
    EXPECT_EQ(Shell.Abertos, Lancado("Atualizador.exe"));
    EXPECT_TRUE(Shell.Avisos.empty());
    EXPECT_EQ(Pasta(),
              (std::vector<std::string>{"Atualizador.exe", "Atualizador.exe_OrbitraAtualizacao_3",
                                        "arquivo.ini", "atualizador.zip"}));
    EXPECT_TRUE(fs::is_directory(Programa / "atualizador.zip/ocupado"));
}

TEST_F(AtualizacaoAPITest, ReadOnlyProgramFolderKeepsThePresentCopy) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root writes into read-only folders";
    }
    Copia("v3.exe", "Atualizador.exe");
    // Owner read and execute only, so no file can be created, renamed or removed in the folder.
    fs::permissions(Programa.Caminho(), fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_THROW(Api.VerificarAtualizacao(), std::exception);
    Fila.Processa([] { return false; }, std::chrono::milliseconds(200));
    // Write access comes back before the checks, so the temporary folder can still be removed at
    // teardown.
    fs::permissions(Programa.Caminho(), fs::perms::owner_all);
    EXPECT_EQ(testes::LeArquivo(Programa / "Atualizador.exe"), Modelo("v3.exe"));
    EXPECT_EQ(Pasta(), (std::vector<std::string>{"Atualizador.exe", "arquivo.ini"}));
    EXPECT_TRUE(LogStatus.empty() || LogStatus.back() == "fecha");
}

TEST_F(AtualizacaoAPITest, ProgressUpdatesTheLatestStatusWindow) {
    Api.CriarObjetosAtualizacao();
    Api.CriarObjetosAtualizacao(); // every run makes new objects; the latest is current
    ASSERT_EQ(Janelas.size(), 2u);
    // 0x100000005 is 4294967301, and only its low 32 bits, 5, reach the window.
    Api.DMAtualizacaoAPI()->CDownload1RecebeDados(512, 0x100000005LL);
    EXPECT_EQ(Janelas[1]->Texto, "Valocidade: 512 KB/s");
    EXPECT_EQ(Janelas[1]->Posicao, 5); // the low 32 bits
    EXPECT_EQ(Janelas[0]->Texto, "");
    // A size of -1 goes to DefineMaximo as given, and the position is reset to 0.
    Api.DMAtualizacaoAPI()->CDownload1IniciaDownload("a.zip", -1);
    EXPECT_EQ(Janelas[1]->Posicao, 0);
    // The log holds only the calls made after the second creation; creating the objects calls
    // nothing on the window.
    EXPECT_EQ(LogStatus, (std::vector<std::string>{"maximo -1", "mostra"}));
}

} // namespace
