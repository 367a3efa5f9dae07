// The update command as the window runs it, through the Qt layer: real
// status windows and message boxes (offscreen), the loopback service, real
// archives and executables, and an xdg-open of the test's own.
#include "Dubles.hpp"
#include "FabricaPE.hpp"
#include "FabricaZip.hpp"
#include "ServidorTeste.hpp"
#include "XdgOpenFalso.hpp"
#include "atualizacao/qt/AtualizacaoQt.hpp"
#include "atualizacao/qt/uStatusAtualizacaoAPI.hpp"
#include "comum/PastaTemporaria.hpp"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

using namespace atualizacao;
using namespace atualizacao::qt;
namespace fs = std::filesystem;

namespace {

// Runs the Qt event loop in slices of up to 20 ms until `pronto` holds or 30 s pass. It reports
// nothing, so a timeout shows up as the next assertion failing.
void ProcessaAte(const std::function<bool()>& pronto) {
    QElapsedTimer t;
    t.start();
    while (!pronto() && t.elapsed() < 30000) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

// Counts top-level status windows. With `soVisiveis` false, hidden ones count too, so a second
// window created but never shown is still caught.
int JanelasDeStatus(bool soVisiveis) {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (qobject_cast<TFStatusAtualizacaoAPI*>(w) != nullptr &&
            (!soVisiveis || w->isVisible())) {
            ++n;
        }
    }
    return n;
}

// Answers every message box as a user would, noting its text.
class Mensagens {
public:
    // Every 20 ms, each visible message box has its text recorded and is closed with Ok. The timer
    // fires from whatever event loop is running, including one a box starts for itself.
    Mensagens() {
        QObject::connect(&FRelogio, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* caixa = qobject_cast<QMessageBox*>(w); caixa && caixa->isVisible()) {
                    Textos.push_back(caixa->text().toStdString());
                    caixa->done(QMessageBox::Ok);
                }
            }
        });
        FRelogio.start(20);
    }
    std::vector<std::string> Textos;

private:
    QTimer FRelogio;
};

// A widget that tells when it is painted.
class Pintura : public QWidget {
public:
    std::function<void()> AoPintar;

protected:
    // AoPintar must be set before the widget is shown: calling an empty std::function throws
    // std::bad_function_call.
    void paintEvent(QPaintEvent*) override { AoPintar(); }
};

class JanelaAtualizacaoTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Raiz = new testes::PastaTemporaria();
        Servidor = new testes::ServidorTeste(Raiz->Caminho() / "servidor");
        for (const auto& [nome, versao] : {std::pair{"v3.exe", "3.0.0.1"}, {"v4.exe", "4.2.0.0"}}) {
            testes::CriaExecutavel(*Raiz / nome,
                                   testes::Recurso("VANDREL Sistemas", ProdutoAtualizador, versao));
        }
        testes::CriaZip(Servidor->Raiz() / "arquivos" / "atualizador.zip",
                        {{"Atualizador.exe", testes::LeArquivo(*Raiz / "v4.exe")}});
        testes::CriaZip(
            Servidor->Raiz() / "arquivos" / "hostil.zip",
            {{"Atualizador.exe", testes::LeArquivo(*Raiz / "v4.exe")}, {"../evil.txt", "x"}});
    }
    static void TearDownTestSuite() {
        delete Servidor;
        delete Raiz;
    }

    // Before each test: the server log is cleared, the version record points to the good archive,
    // and the settings file names this server. Each Disponivel signal is appended to
    // Disponibilidade.
    void SetUp() override {
        Servidor->Limpa();
        Servico("/arquivos/atualizador.zip");
        Ini(Servidor->Url());
        QObject::connect(&Atualizacao, &TAtualizacaoQt::Disponivel,
                         [this](bool d) { Disponibilidade.push_back(d); });
    }

    // Writes the version record the server serves for the updater's project: version 4, a download
    // URL on this server, and Atualizador.exe as the exe name.
    void Servico(const std::string& url) {
        testes::EscreveArquivo(Servidor->Raiz() / "versoes" / "OrbitraAtualizacao.json",
                               R"({"projeto":"OrbitraAtualizacao","versao":4,"url":")" +
                                   Servidor->Url(url) + R"(","nomeexe":"Atualizador.exe"})");
    }
    void Ini(const std::string& servidor) {
        testes::EscreveArquivo(Programa / "arquivo.ini",
                               "[atualizacao]\nservidor=" + servidor + "\n");
    }
    // Puts one of the built executables in the program folder as Atualizador.exe, so the installed
    // copy is version 3 or version 4.
    void Copia(const char* modelo) {
        testes::EscreveArquivo(Programa / "Atualizador.exe", testes::LeArquivo(*Raiz / modelo));
    }
    bool EmAndamento() const { return Atualizacao.Api()->EmAndamento(); }

    static testes::PastaTemporaria* Raiz;
    static testes::ServidorTeste* Servidor;
    testes::PastaTemporaria Programa;
    // Members are built in declaration order: Programa before Fixa, which takes its path, and Fixa
    // before Atualizacao, which takes its address.
    testes::TPastaFixa Fixa{Programa.Caminho()};
    TAtualizacaoQt Atualizacao{nullptr, &Fixa};
    std::vector<bool> Disponibilidade;
    Mensagens Caixas;
};
testes::PastaTemporaria* JanelaAtualizacaoTest::Raiz = nullptr;
testes::ServidorTeste* JanelaAtualizacaoTest::Servidor = nullptr;

TEST_F(JanelaAtualizacaoTest, SecondCommandDuringADownloadDoesNothing) {
    testes::XdgOpenFalso xdg(0);
    // Download URL with extra parameters for the test server. The test needs the download to still
    // be running once the status window shows.
    Servico("/arquivos/atualizador.zip?passos=20&pausa=50");
    Atualizacao.VerificarAtualizacao(nullptr);
    ASSERT_TRUE(EmAndamento());
    // The call has returned while the work goes on, and so far only the `false` signal has come.
    EXPECT_EQ(Disponibilidade, std::vector<bool>{false});
    ProcessaAte([&] { return JanelasDeStatus(true) == 1; });
    Atualizacao.VerificarAtualizacao(nullptr); // the user clicks again
    // Counting hidden windows as well: the second click made no window of its own.
    EXPECT_EQ(JanelasDeStatus(false), 1);
    ProcessaAte([&] { return !EmAndamento(); });
    EXPECT_EQ(JanelasDeStatus(true), 0);
    EXPECT_EQ(Disponibilidade, (std::vector<bool>{false, true}));
    // The downloaded updater was opened once, through the test's xdg-open.
    EXPECT_EQ(xdg.Abertos(), Programa / "Atualizador.exe" + "\n");
    const std::string registro = Servidor->Registro();
    EXPECT_EQ(std::count(registro.begin(), registro.end(), '\n'), 4)
        << registro; // 2 queries, HEAD, GET
    EXPECT_TRUE(Caixas.Textos.empty());
}

TEST_F(JanelaAtualizacaoTest, StatusWindowIsClosedOnEveryWayOut) {
    struct Caso {
        const char* Url;
        const char* Mensagem; // empty: launched
    };
    // One way out per URL: a launch, a 404, a transfer cut short, a hostile archive, and a size of
    // 10737418240 bytes (10 × 1024³) announced above the 512 MiB limit.
    const Caso casos[] = {
        {"/arquivos/atualizador.zip", ""},
        {"/arquivos/sumiu.zip", "o servidor respondeu 404"},
        {"/cai/50000", "a transferência foi interrompida antes do fim"},
        {"/arquivos/hostil.zip", "sairia da pasta do programa"},
        {"/anuncia/10737418240/a.zip", "acima do limite de 512 MiB"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.Url);
        testes::XdgOpenFalso xdg(0);
        std::error_code ec;
        // Removes the copy left by the previous case, so each case starts with no installed
        // updater.
        fs::remove(Programa / "Atualizador.exe", ec);
        Caixas.Textos.clear();
        Servico(c.Url);
        Atualizacao.VerificarAtualizacao(nullptr);
        ProcessaAte([&] { return !EmAndamento(); });
        EXPECT_EQ(JanelasDeStatus(true), 0);
        // An empty Mensagem marks the case that ends in a launch.
        if (*c.Mensagem == '\0') {
            EXPECT_EQ(xdg.Abertos(), Programa / "Atualizador.exe" + "\n");
            EXPECT_TRUE(Caixas.Textos.empty());
        } else {
            // The box may appear after EmAndamento turns false, so the test waits for it.
            ProcessaAte([&] { return !Caixas.Textos.empty(); });
            ASSERT_EQ(Caixas.Textos.size(), 1u);
            EXPECT_NE(Caixas.Textos[0].find(c.Mensagem), std::string::npos) << Caixas.Textos[0];
            EXPECT_EQ(xdg.Abertos(), "");
        }
    }
}

TEST_F(JanelaAtualizacaoTest, LaunchFailureShowsAMessageNamingTheFile) {
    testes::XdgOpenFalso xdg(3); // the desktop has no program for Windows executables
    // A version 4 copy is already installed. The message says it is up to date, and xdg-open,
    // which ends with status 3, is still asked to open it.
    Copia("v4.exe");
    Atualizacao.VerificarAtualizacao(nullptr);
    ProcessaAte([&] { return !Caixas.Textos.empty(); });
    ASSERT_EQ(Caixas.Textos.size(), 1u);
    EXPECT_EQ(Caixas.Textos[0], "O atualizador está atualizado em \"" +
                                    (Programa / "Atualizador.exe") +
                                    "\", mas não foi possível abri-lo: nenhum programa da área de "
                                    "trabalho abre este tipo de arquivo.");
    EXPECT_EQ(xdg.Abertos(), Programa / "Atualizador.exe" + "\n");
}

// The service accepts the connection and says nothing for 15 s: the query
// gives up first (the answer, version 4, would start a download), and the
// window paints all along.
TEST_F(JanelaAtualizacaoTest, WindowKeepsPaintingWhileTheServiceIsSilent) {
    testes::XdgOpenFalso xdg(0);
    Copia("v3.exe");
    // The service address sends the version query to the server's silent path, as the log check in
    // the paint callback shows.
    Ini(Servidor->Url("/mudo/15"));
    // Painted while the service has the question and the command has not
    // yet got past it.
    int durante = 0;
    Pintura janela;
    janela.AoPintar = [&] {
        // A paint counts only while the command is still running, has no outcome yet, and the
        // server has logged the query, that is, during the silent wait.
        const bool consultando =
            EmAndamento() && Atualizacao.Api()->Desfecho() == TAtualizacaoAPI::TDesfecho::Nenhum &&
            Servidor->Registro().find("GET /mudo/15/getversao") != std::string::npos;
        durante += consultando ? 1 : 0;
    };
    janela.resize(100, 100);
    janela.show();
    QTimer repinta;
    // Asks for a repaint every 100 ms. Paints happen only if events keep being processed during
    // VerificarAtualizacao.
    QObject::connect(&repinta, &QTimer::timeout, &janela, [&] { janela.update(); });
    repinta.start(100);
    Atualizacao.VerificarAtualizacao(nullptr);
    // This time the call returns only when the work is over, yet paints were counted during it.
    EXPECT_GT(durante, 0);
    EXPECT_FALSE(EmAndamento());
    // The query gave up, so the installed version 3 copy is opened unchecked, and no archive was
    // ever requested.
    EXPECT_EQ(Atualizacao.Api()->Desfecho(), TAtualizacaoAPI::TDesfecho::CopiaNaoConferida);
    EXPECT_EQ(xdg.Abertos(), Programa / "Atualizador.exe" + "\n");
    EXPECT_EQ(Servidor->Registro().find("GET /arquivos/"), std::string::npos);
}

} // namespace
