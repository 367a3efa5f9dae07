// The download component against the loopback server: file name and folder,
// size query, events and the threads they arrive on, failures.
#include "atualizacao/cDownload.hpp"

#include "Dubles.hpp"
#include "ServidorTeste.hpp"
#include "comum/PastaTemporaria.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

using namespace atualizacao;

namespace {

std::vector<std::string> Conteudo(const std::filesystem::path& pasta) {
    std::vector<std::string> nomes;
    for (const auto& e : std::filesystem::directory_iterator(pasta)) {
        nomes.push_back(e.path().filename().string());
    }
    std::sort(nomes.begin(), nomes.end());
    return nomes;
}

// What the events reported, and on which thread.
struct Eventos {
    std::vector<std::pair<std::string, std::int32_t>> Inicios;
    std::vector<std::pair<std::int32_t, std::int64_t>> Progressos;
    std::vector<std::tuple<bool, bool, std::string>> Finais;
    bool ForaDaThreadUI = false;
    bool ProgressoDepoisDoFim = false;

    void Liga(TCDownload& d) {
        const auto ui = std::this_thread::get_id();
        d.OnIniciaDownload([this, ui](const std::string& nome, std::int32_t total) {
            ForaDaThreadUI |= std::this_thread::get_id() != ui;
            Inicios.emplace_back(nome, total);
        });
        d.OnRecebeDados([this, ui](std::int32_t velocidade, std::int64_t progresso) {
            ForaDaThreadUI |= std::this_thread::get_id() != ui;
            ProgressoDepoisDoFim |= !Finais.empty();
            Progressos.emplace_back(velocidade, progresso);
        });
        d.OnTerminarDownload([this, ui](bool cancelado, bool sucesso, const std::string& arquivo) {
            ForaDaThreadUI |= std::this_thread::get_id() != ui;
            Finais.emplace_back(cancelado, sucesso, arquivo);
        });
    }
};

class CDownloadTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Raiz = new testes::PastaTemporaria();
        Servidor = new testes::ServidorTeste(Raiz->Caminho());
        testes::EscreveArquivo(Raiz->Caminho() / "arquivos" / "atualizador.zip",
                               std::string(100000, 'z'));
    }
    static void TearDownTestSuite() {
        delete Servidor;
        delete Raiz;
    }
    void SetUp() override { Servidor->Limpa(); }

    // Waits for the end event, or for the worker to finish without one.
    bool EsperaFim(TCDownload& d) {
        return Fila.Processa(
            [&] { return !Ev.Finais.empty() || (!d.EmAndamento() && Fila.Vazia()); });
    }

    static testes::PastaTemporaria* Raiz;
    static testes::ServidorTeste* Servidor;
    testes::PastaTemporaria Programa;
    testes::TPastaFixa Pasta{Programa.Caminho()};
    testes::TFilaUI Fila;
    Eventos Ev;
};
testes::PastaTemporaria* CDownloadTest::Raiz = nullptr;
testes::ServidorTeste* CDownloadTest::Servidor = nullptr;

TEST(CDownload, NomeArquivoDaUrl) {
    const std::pair<const char*, const char*> casos[] = {
        {"http://h/files/atualizador.zip", "atualizador.zip"},
        {"http://h/atualizador.zip?v=2", "atualizador.zip?v=2"},
        {"http://h/baixa?arquivo=a/b.zip", "arquivo=a/b.zip"},
        {"http://h/baixa?arquivo=x", "baixa?arquivo=x"},
        {"http://h/a?b/c?d", "b/c?d"},
        {"atualizador.zip", "atualizador.zip"},
        {"baixa?x", "x"},
        {"http://h/", ""},
    };
    for (const auto& [url, nome] : casos) {
        EXPECT_EQ(TCDownload::NomeArquivoDaUrl(url), nome) << url;
    }
}

TEST_F(CDownloadTest, StoresTheFileInTheProgramFolderWithAllEvents) {
    testes::EscreveArquivo(Programa / "atualizador.zip", "versão antiga, maior que a nova? não");
    TCDownload d(Pasta, Fila);
    Ev.Liga(d);
    d.Baixar(Servidor->Url("/arquivos/atualizador.zip"));
    // The start event came before Baixar returned, on the calling thread.
    ASSERT_EQ(Ev.Inicios.size(), 1u);
    EXPECT_EQ(Ev.Inicios[0], (std::pair<std::string, std::int32_t>{"atualizador.zip", 100000}));
    ASSERT_TRUE(EsperaFim(d));
    const std::string arquivo = Programa / "atualizador.zip";
    ASSERT_EQ(Ev.Finais.size(), 1u);
    EXPECT_EQ(Ev.Finais[0], std::make_tuple(false, true, arquivo));
    EXPECT_EQ(d.ArquivoAtual(), arquivo);
    EXPECT_EQ(testes::LeArquivo(arquivo), std::string(100000, 'z'));
    EXPECT_FALSE(Ev.ForaDaThreadUI);
    EXPECT_FALSE(Ev.ProgressoDepoisDoFim);
    EXPECT_EQ(Fila.Esperas(), 1); // the worker waited for the end event
    const std::string registro = Servidor->Registro();
    EXPECT_EQ(registro, "HEAD /arquivos/atualizador.zip cache=no-cache auth=\n"
                        "GET /arquivos/atualizador.zip cache=no-cache auth=\n");
}

TEST_F(CDownloadTest, SubFolderIsCreatedBelowTheProgramFolder) {
    TCDownload d(Pasta, Fila);
    Ev.Liga(d);
    d.PastaDownload("baixados/novos");
    d.Baixar(Servidor->Url("/arquivos/atualizador.zip?v=2"));
    ASSERT_TRUE(EsperaFim(d));
    ASSERT_EQ(Ev.Finais.size(), 1u);
    EXPECT_EQ(std::get<2>(Ev.Finais[0]), Programa / "baixados/novos/atualizador.zip?v=2");
    EXPECT_TRUE(std::filesystem::is_regular_file(Programa / "baixados/novos/atualizador.zip?v=2"));
    d.PastaDownload("   ");
    EXPECT_EQ(d.PastaDestino(), Programa.Texto() + "/");
}

TEST_F(CDownloadTest, WithoutContentLengthTheTotalIsMinusOne) {
    TCDownload d(Pasta, Fila);
    Ev.Liga(d);
    d.Baixar(Servidor->Url("/sem-tamanho/atualizador.zip"));
    ASSERT_TRUE(EsperaFim(d));
    EXPECT_EQ(Ev.Inicios.at(0).second, -1);
    EXPECT_EQ(std::get<1>(Ev.Finais.at(0)), true);
    EXPECT_EQ(testes::LeArquivo(Programa / "atualizador.zip").size(), 100000u);
}

TEST_F(CDownloadTest, SpeedIsTheAverageSinceTheStartInKiBPerSecond) {
    // The start is taken at 1000 ms; every later tick is 2 s after it.
    std::atomic<int> chamadas{0};
    TCDownload d(Pasta, Fila, [&] { return chamadas++ == 0 ? 1000u : 3000u; });
    Ev.Liga(d);
    d.Baixar(Servidor->Url("/lento/1048576?passos=4&pausa=50"));
    ASSERT_TRUE(EsperaFim(d));
    ASSERT_FALSE(Ev.Progressos.empty());
    EXPECT_EQ(Ev.Progressos.back(), (std::pair<std::int32_t, std::int64_t>{512, 1048576}));
    for (std::size_t i = 1; i < Ev.Progressos.size(); ++i) {
        EXPECT_GT(Ev.Progressos[i].second, Ev.Progressos[i - 1].second); // delivered in order
        EXPECT_EQ(Ev.Progressos[i].first, Ev.Progressos[i].second * 1000 / 2000 / 1024);
    }
    EXPECT_FALSE(Ev.ProgressoDepoisDoFim);
    EXPECT_EQ(Ev.Finais.size(), 1u);
}

TEST_F(CDownloadTest, NoProgressInTheSameMillisecondAsTheStart) {
    TCDownload d(Pasta, Fila, [] { return 77u; });
    Ev.Liga(d);
    d.Baixar(Servidor->Url("/lento/4096?passos=2&pausa=10"));
    ASSERT_TRUE(EsperaFim(d));
    EXPECT_TRUE(Ev.Progressos.empty());
    EXPECT_EQ(Ev.Finais.size(), 1u);
}

// Only a complete answer with status 200 is kept: an error page, a cut
// transfer or one past the size limit leaves the folder as it was, with a
// file of the same name from before untouched.
TEST_F(CDownloadTest, AnythingButACompleteAnswerLeavesTheFolderAsItWas) {
    struct Caso {
        const char* Caminho;
        const char* Nome;
        long Status;       // on the end event; 0: a failure event instead
        const char* Falha; // in the failure message
        std::int64_t Limite = TamanhoMaximoDownload;
    };
    const Caso casos[] = {
        {"/arquivos/nao-existe.zip", "nao-existe.zip", 404, ""},
        {"/erro/500", "500", 500, ""},
        {"/cai/200000", "200000", 0, "a transferência foi interrompida antes do fim"},
        // No size announced: the body is counted as it comes.
        {"/cresce/3145728", "3145728", 0, "o arquivo passa do limite de 1 MiB", 1024 * 1024},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.Caminho);
        testes::PastaTemporaria programa;
        testes::TPastaFixa pasta{programa.Caminho()};
        testes::EscreveArquivo(programa / c.Nome, "de antes");
        std::vector<std::string> falhas;
        Eventos ev;
        TCDownload d(pasta, Fila);
        ev.Liga(d);
        d.OnFalhaDownload([&](const std::string& m) { falhas.push_back(m); });
        d.TamanhoMaximo(c.Limite);
        d.Baixar(Servidor->Url(c.Caminho));
        ASSERT_TRUE(Fila.Processa([&] { return !ev.Finais.empty() || !falhas.empty(); }));
        if (c.Status != 0) {
            ASSERT_EQ(ev.Finais.size(), 1u);
            EXPECT_EQ(ev.Finais[0], std::make_tuple(false, false, std::string()));
            EXPECT_EQ(d.StatusHttp(), c.Status);
        } else {
            EXPECT_TRUE(ev.Finais.empty());
            ASSERT_EQ(falhas.size(), 1u);
            EXPECT_EQ(falhas[0], "O download de \"" + Servidor->Url(c.Caminho) +
                                     "\" falhou: " + c.Falha + ".");
        }
        Fila.Processa([&] { return !d.EmAndamento(); });
        EXPECT_EQ(Conteudo(programa.Caminho()), std::vector<std::string>{c.Nome});
        EXPECT_EQ(testes::LeArquivo(programa / c.Nome), "de antes");
    }
}

// The updater checks the archive before anything else in the folder
// changes: it gets the file under its temporary name and removes it.
TEST_F(CDownloadTest, KeptUnderTheTemporaryNameWhenAsked) {
    TCDownload d(Pasta, Fila);
    Ev.Liga(d);
    d.MantemTemporario(true);
    d.Baixar(Servidor->Url("/arquivos/atualizador.zip"));
    ASSERT_TRUE(EsperaFim(d));
    ASSERT_EQ(Ev.Finais.size(), 1u);
    const std::filesystem::path arquivo = std::get<2>(Ev.Finais[0]);
    EXPECT_EQ(arquivo.parent_path(), Programa.Caminho());
    EXPECT_TRUE(arquivo.filename().string().starts_with(".atualizador.zip."));
    EXPECT_EQ(testes::LeArquivo(arquivo), std::string(100000, 'z'));
    EXPECT_EQ(Conteudo(Programa.Caminho()), std::vector<std::string>{arquivo.filename()});
}

TEST_F(CDownloadTest, FailuresBeforeTheTransferReachTheCaller) {
    TCDownload d(Pasta, Fila);
    Ev.Liga(d);
    // Nothing listens on port 9: the size query fails before the start event.
    try {
        d.Baixar("http://127.0.0.1:9/atualizador.zip");
        ADD_FAILURE() << "esperava erro";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Não foi possível consultar o tamanho de "
                               "\"http://127.0.0.1:9/atualizador.zip\": a conexão com o "
                               "servidor foi recusada ou o servidor está inacessível.");
    }
    // TLS against a server that speaks plain HTTP.
    std::string https = Servidor->Url("/arquivos/atualizador.zip");
    https.replace(0, 4, "https");
    try {
        d.Baixar(https);
        ADD_FAILURE() << "esperava erro";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(": falha na conexão segura (TLS) com o servidor."),
                  std::string::npos)
            << e.what();
    }
    EXPECT_THROW(d.Baixar("file:///etc/atualizador.zip"), std::runtime_error);
    EXPECT_TRUE(Ev.Inicios.empty());
    EXPECT_EQ(Fila.Aguardas(), 3); // the size query let the window paint
    // A name that would leave the download folder, or no name at all.
    for (const std::string& url :
         {Servidor->Url("/a?x=/../../fora.zip"), Servidor->Url("/"), Servidor->Url("/..")}) {
        try {
            d.Baixar(url);
            ADD_FAILURE() << url;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("nome de arquivo"), std::string::npos);
        }
    }
    EXPECT_EQ(Servidor->Registro(), "");
    // A size announced beyond the limit is refused at once: no start event,
    // no transfer.
    try {
        d.Baixar(Servidor->Url("/anuncia/10737418240/atualizador.zip"));
        ADD_FAILURE() << "esperava erro";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("o servidor anuncia 10240 MiB, acima do limite de "
                                             "512 MiB"),
                  std::string::npos)
            << e.what();
    }
    EXPECT_TRUE(Ev.Inicios.empty());
    EXPECT_EQ(Servidor->Registro(),
              "HEAD /anuncia/10737418240/atualizador.zip cache=no-cache auth=\n");
    EXPECT_FALSE(d.EmAndamento());
    EXPECT_TRUE(std::filesystem::is_empty(Programa.Caminho()));
}

// A file that cannot be created (the folder is read-only): raised after the
// start event, and no transfer starts.
TEST_F(CDownloadTest, ReadOnlyProgramFolderFailsAfterTheStartEvent) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root writes into read-only folders";
    }
    TCDownload d(Pasta, Fila);
    Ev.Liga(d);
    std::filesystem::permissions(Programa.Caminho(), std::filesystem::perms::owner_read |
                                                         std::filesystem::perms::owner_exec);
    try {
        d.Baixar(Servidor->Url("/arquivos/atualizador.zip"));
        ADD_FAILURE() << "esperava erro";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("permissão negada"), std::string::npos) << e.what();
    }
    EXPECT_EQ(Ev.Inicios.size(), 1u);
    EXPECT_EQ(Servidor->Registro(), "HEAD /arquivos/atualizador.zip cache=no-cache auth=\n");
    EXPECT_FALSE(d.EmAndamento());
}

TEST_F(CDownloadTest, StopEndsTheTransferAsCancelled) {
    TCDownload d(Pasta, Fila);
    Ev.Liga(d);
    d.Baixar(Servidor->Url("/lento/100000?passos=50&pausa=100"));
    EXPECT_THROW(d.Baixar(Servidor->Url("/arquivos/atualizador.zip")), std::runtime_error);
    ASSERT_TRUE(Fila.Processa([&] { return !Ev.Progressos.empty(); }));
    d.Stop();
    ASSERT_TRUE(EsperaFim(d));
    ASSERT_EQ(Ev.Finais.size(), 1u);
    EXPECT_EQ(Ev.Finais[0], std::make_tuple(true, false, std::string()));
    Fila.Processa([&] { return !d.EmAndamento(); });
    EXPECT_TRUE(std::filesystem::is_empty(Programa.Caminho()));
}

TEST_F(CDownloadTest, DestroyingDuringATransferStopsItsWorker) {
    auto d = std::make_unique<TCDownload>(Pasta, Fila);
    Ev.Liga(*d);
    d->Baixar(Servidor->Url("/lento/100000?passos=50&pausa=100"));
    ASSERT_TRUE(Fila.Processa([&] { return !Ev.Progressos.empty(); }));
    // Run the end event, which the worker waits for, while the destructor joins it.
    std::thread ui([&] { Fila.Processa([&] { return !Ev.Finais.empty(); }); });
    d.reset();
    ui.join();
    ASSERT_EQ(Ev.Finais.size(), 1u);
    EXPECT_EQ(Ev.Finais[0], std::make_tuple(true, false, std::string()));
    // Progress calls still queued for the destroyed component do nothing.
    const auto antes = Ev.Progressos.size();
    Fila.Processa([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(Ev.Progressos.size(), antes);
}

} // namespace
