// `cargabal gerar` stopped at many points of a generation, two runs into one
// folder at once, a standard output that fails, memory that runs out: the
// folder always holds one whole load, and no temporary file stays behind.
#include "comum/PastaTemporaria.hpp"
#include "comum/Processo.hpp"

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <poll.h>
#include <regex>
#include <sched.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using testes::LeArquivo;
using testes::PastaTemporaria;

std::string Exe() {
    const char* outro = std::getenv("ORBITRA_CARGABAL");
    return outro != nullptr ? outro : CARGABAL_EXE;
}

// Products that fill all eleven files of a Toledo MGV6 load, large enough
// that writing them takes a while; `versao` changes every file.
constexpr int Quantidade = 1500;

std::string ProdutosMGV6(const std::string& versao, int quantidade = Quantidade) {
    std::string json = "[";
    for (int i = 1; i <= quantidade; ++i) {
        const std::string c = std::to_string(i);
        const std::string v = "\"" + versao + " " + c + "\"";
        json +=
            (i > 1 ? "," : "") + std::string("{\"Codigo\":") + c + ",\"Descricao\":" + v +
            ",\"ValorVenda\":\"" + c + ".90\",\"Setor\":{\"Codigo\":" + std::to_string(i % 99 + 1) +
            ",\"Descricao\":" + v + "},\"InformacaoExtra\":{\"Receita\":\"" + versao +
            std::string(300, 'r') + "\"},\"Nutricional\":{\"Codigo\":" + c +
            ",\"Qtd\":100},\"Tara\":{\"Codigo\":" + c + ",\"Descricao\":" + v +
            "},\"Fornecedor\":{\"Codigo\":" + c + ",\"Observacao\":" + v +
            "},\"Fracionador\":{\"Codigo\":" + c + ",\"Observacao\":" + v +
            "},\"Conservacao\":{\"Codigo\":" + c + ",\"Observacao\":" + v +
            "},\"Extra1\":{\"Codigo\":" + c + ",\"Linha1\":" + v + "},\"Extra2\":{\"Codigo\":" + c +
            ",\"Linha1\":" + v + "},\"Teclado\":{\"Tecla\":" + std::to_string(i % 99 + 1) + "}}";
    }
    return json + "]";
}

bool Temporario(const std::string& nome) {
    static const std::regex padrao(R"(\.[A-Z0-9_]+\.TXT\.tmp-[0-9]+-[0-9]+)");
    return std::regex_match(nome, padrao);
}

using Conteudo = std::map<std::string, std::string>;

struct Pasta {
    Conteudo Carga;
    std::vector<std::string> Temporarios;
};

Pasta LePasta(const fs::path& pasta) {
    Pasta p;
    for (const auto& e : fs::directory_iterator(pasta)) {
        const std::string nome = e.path().filename().string();
        if (Temporario(nome)) {
            p.Temporarios.push_back(nome);
        } else {
            p.Carga[nome] = LeArquivo(e.path());
        }
    }
    return p;
}

std::vector<std::string> Gerar(const std::string& produtos, const std::string& destino,
                               bool progresso = false) {
    std::vector<std::string> argv = {Exe(),        "gerar",  "--modelo",  "modToledoMGV6",
                                     "--produtos", produtos, "--destino", destino};
    if (progresso) {
        argv.push_back("--progresso");
    }
    return argv;
}

// Where to stop the child: once its standard error shows a progress report,
// or once the folder has seen the n-th event of a kind (a temporary file
// written and closed, a file renamed into place).
struct Ponto {
    const char* Nome;
    std::string Progresso;
    std::uint32_t Evento = 0;
    int Ordem = 0;
};

struct Desfecho {
    int Estado = 0;
    std::string Err;
};

// Starts the generation, sends `sinal` at `ponto`, and waits for the end.
Desfecho InterrompeEm(const std::vector<std::string>& argv, const fs::path& pasta,
                      const Ponto& ponto, int sinal) {
    const int avisos = ::inotify_init1(IN_CLOEXEC);
    ::inotify_add_watch(avisos, pasta.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO);
    int err[2];
    if (::pipe2(err, O_CLOEXEC) != 0) {
        return {};
    }
    // The child shares one CPU with this process and runs only when this one
    // waits: once the point is seen, the signal goes out before the child
    // can take another step, however loaded the machine is.
    cpu_set_t antes;
    CPU_ZERO(&antes);
    ::sched_getaffinity(0, sizeof antes, &antes);
    cpu_set_t um;
    CPU_ZERO(&um);
    CPU_SET(::sched_getcpu(), &um);
    ::sched_setaffinity(0, sizeof um, &um);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const sched_param ocioso{};
        ::sched_setscheduler(0, SCHED_IDLE, &ocioso);
        const int nada = ::open("/dev/null", O_RDWR);
        ::dup2(nada, 0);
        ::dup2(nada, 1);
        ::dup2(err[1], 2);
        testes::ExecutaNoFilho(argv);
    }
    ::close(err[1]);
    Desfecho d;
    int vistos = 0;
    bool enviado = false;
    pollfd fds[2] = {{err[0], POLLIN, 0}, {avisos, POLLIN, 0}};
    while (fds[0].fd >= 0) {
        if (::poll(fds, 2, -1) < 0) {
            break;
        }
        if (fds[1].revents & POLLIN) {
            alignas(inotify_event) char buffer[8192];
            const ssize_t n = ::read(avisos, buffer, sizeof buffer);
            for (ssize_t i = 0; i < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + i);
                vistos += (e->mask & ponto.Evento) != 0 ? 1 : 0;
                i += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            }
        }
        if (fds[0].revents & (POLLIN | POLLHUP)) {
            char buffer[4096];
            const ssize_t n = ::read(err[0], buffer, sizeof buffer);
            if (n <= 0) {
                ::close(err[0]);
                fds[0].fd = -1;
            } else {
                d.Err.append(buffer, static_cast<std::size_t>(n));
            }
        }
        const bool chegou = ponto.Evento != 0 ? vistos >= ponto.Ordem
                                              : d.Err.find(ponto.Progresso) != std::string::npos;
        if (chegou && !enviado) {
            ::kill(pid, sinal);
            enviado = true;
        }
    }
    ::close(avisos);
    ::waitpid(pid, &d.Estado, 0);
    ::sched_setaffinity(0, sizeof antes, &antes);
    return d;
}

class CargaInteira : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(FPasta / "carga");
        testes::EscreveArquivo(FPasta / "a.json", ProdutosMGV6("ANTIGA"));
        testes::EscreveArquivo(FPasta / "b.json", ProdutosMGV6("NOVA"));
        // The two loads, each written whole into a folder of its own.
        for (const char* versao : {"a", "b"}) {
            const fs::path pasta = FPasta / (std::string("so-") + versao);
            fs::create_directory(pasta);
            const auto r = testes::Executa(Gerar(FPasta / (versao + std::string(".json")), pasta));
            ASSERT_EQ(r.Saida, 0) << r.Err;
            (*versao == 'a' ? FAntiga : FNova) = LePasta(pasta).Carga;
        }
        ASSERT_EQ(FNova.size(), 11u);
    }

    fs::path Carga() const { return FPasta.Caminho() / "carga"; }

    PastaTemporaria FPasta;
    Conteudo FAntiga, FNova;
};

// Points from the writers' work to the last rename. SIGKILL has no point
// between two renames: that is the window no program can close.
// The product file is a stream: the total is known only once it is saved.
const Ponto Escrevendo{"escrevendo", "[1/?]"};
const Ponto Metade{"metade", "[" + std::to_string(Quantidade / 2) + "/?]"};
const Ponto PrimeiroTemporario{"1º temporário", "", IN_CLOSE_WRITE, 1};
const Ponto QuartoTemporario{"4º temporário", "", IN_CLOSE_WRITE, 4};
const Ponto OitavoTemporario{"8º temporário", "", IN_CLOSE_WRITE, 8};
const Ponto PrimeiraRenomeacao{"1ª renomeação", "", IN_MOVED_TO, 1};
const Ponto UltimaRenomeacao{"última renomeação", "", IN_MOVED_TO, 11};

TEST_F(CargaInteira, SigkillDeixaUmaCargaInteiraEAProximaNaoDeixaTemporarios) {
    for (const Ponto& ponto : {Escrevendo, Metade, PrimeiroTemporario, QuartoTemporario,
                               OitavoTemporario, UltimaRenomeacao}) {
        SCOPED_TRACE(ponto.Nome);
        fs::remove_all(Carga());
        fs::create_directory(Carga());
        ASSERT_EQ(testes::Executa(Gerar(FPasta / "a.json", Carga())).Saida, 0);
        const Desfecho d =
            InterrompeEm(Gerar(FPasta / "b.json", Carga(), true), Carga(), ponto, SIGKILL);
        EXPECT_TRUE((WIFSIGNALED(d.Estado) && WTERMSIG(d.Estado) == SIGKILL) ||
                    (WIFEXITED(d.Estado) && WEXITSTATUS(d.Estado) == 0));
        const Pasta depois = LePasta(Carga());
        EXPECT_TRUE(depois.Carga == FAntiga || depois.Carga == FNova);

        const auto r = testes::Executa(Gerar(FPasta / "b.json", Carga()));
        EXPECT_EQ(r.Saida, 0) << r.Err;
        const Pasta seguinte = LePasta(Carga());
        EXPECT_EQ(seguinte.Temporarios, std::vector<std::string>{});
        EXPECT_TRUE(seguinte.Carga == FNova);
    }
}

TEST_F(CargaInteira, SinaisDeParadaRemovemOsTemporariosETerminamComOSinal) {
    struct Caso {
        int Sinal;
        Ponto Onde;
        const char* Esperada; // "antiga", "nova" or "qualquer"
    };
    const Caso casos[] = {
        {SIGTERM, Escrevendo, "antiga"},           {SIGTERM, Metade, "qualquer"},
        {SIGTERM, PrimeiroTemporario, "qualquer"}, {SIGTERM, QuartoTemporario, "qualquer"},
        {SIGTERM, OitavoTemporario, "qualquer"},   {SIGTERM, PrimeiraRenomeacao, "nova"},
        {SIGTERM, UltimaRenomeacao, "nova"},       {SIGINT, QuartoTemporario, "qualquer"},
        {SIGINT, PrimeiraRenomeacao, "nova"},      {SIGHUP, Escrevendo, "antiga"},
        {SIGHUP, OitavoTemporario, "qualquer"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(sigabbrev_np(c.Sinal)) + " em " + c.Onde.Nome);
        fs::remove_all(Carga());
        fs::create_directory(Carga());
        ASSERT_EQ(testes::Executa(Gerar(FPasta / "a.json", Carga())).Saida, 0);
        const Desfecho d =
            InterrompeEm(Gerar(FPasta / "b.json", Carga(), true), Carga(), c.Onde, c.Sinal);
        const Pasta depois = LePasta(Carga());
        EXPECT_EQ(depois.Temporarios, std::vector<std::string>{});
        if (std::string(c.Esperada) == "antiga") {
            EXPECT_TRUE(depois.Carga == FAntiga);
        } else if (std::string(c.Esperada) == "nova") {
            EXPECT_TRUE(depois.Carga == FNova);
        } else {
            EXPECT_TRUE(depois.Carga == FAntiga || depois.Carga == FNova);
        }
        if (WIFEXITED(d.Estado) && WEXITSTATUS(d.Estado) == 0 &&
            c.Onde.Nome == UltimaRenomeacao.Nome) {
            continue; // it had ended before the signal came
        }
        EXPECT_TRUE(WIFSIGNALED(d.Estado) && WTERMSIG(d.Estado) == c.Sinal) << d.Err;
        EXPECT_NE(d.Err.find(std::string("cargabal: interrompido por SIG") + sigabbrev_np(c.Sinal)),
                  std::string::npos)
            << d.Err;
    }
}

TEST_F(CargaInteira, DuasGeracoesNaMesmaPastaTerminamComUmaCargaInteira) {
    for (int rodada = 0; rodada < 3; ++rodada) {
        SCOPED_TRACE(rodada);
        fs::remove_all(Carga());
        fs::create_directory(Carga());
        testes::ResultadoProcesso ra, rb;
        std::thread outra([&] { ra = testes::Executa(Gerar(FPasta / "a.json", Carga())); });
        rb = testes::Executa(Gerar(FPasta / "b.json", Carga()));
        outra.join();
        EXPECT_EQ(ra.Saida, 0) << ra.Err;
        EXPECT_EQ(rb.Saida, 0) << rb.Err;
        const Pasta depois = LePasta(Carga());
        EXPECT_EQ(depois.Temporarios, std::vector<std::string>{});
        EXPECT_TRUE(depois.Carga == FAntiga || depois.Carga == FNova);
    }
}

// Runs `argv` with standard output on `saida`; its status and standard error.
testes::ResultadoProcesso ExecutaComSaida(const std::vector<std::string>& argv, int saida) {
    int err[2];
    if (::pipe2(err, O_CLOEXEC) != 0) {
        return {};
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(saida, 1);
        ::dup2(err[1], 2);
        testes::ExecutaNoFilho(argv);
    }
    ::close(err[1]);
    testes::ResultadoProcesso r;
    char buffer[4096];
    for (ssize_t n; (n = ::read(err[0], buffer, sizeof buffer)) > 0;) {
        r.Err.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(err[0]);
    int estado = 0;
    ::waitpid(pid, &estado, 0);
    r.Saida = WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
    return r;
}

// The paths printed are what a script reads: when they cannot be written the
// command fails, and says that the files are there.
TEST(CliSaida, SaidaPadraoCheiaOuFechadaEErro) {
    PastaTemporaria pasta;
    testes::EscreveArquivo(pasta / "p.json", R"([{"Codigo": 1, "ValorVenda": "1.00"}])");
    const std::vector<std::string> argv = {Exe(),         "gerar",      "--modelo",
                                           "modFilizola", "--produtos", pasta / "p.json",
                                           "--destino",   pasta.Texto()};
    int canal[2];
    ASSERT_EQ(::pipe2(canal, O_CLOEXEC), 0);
    ::close(canal[0]); // nobody will ever read
    const int cheio = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    struct Caso {
        const char* Nome;
        int Saida;
        const char* Causa;
    };
    for (const Caso& c :
         {Caso{"disco cheio", cheio, "não há espaço livre no disco"},
          Caso{"canal fechado", canal[1], "o canal foi fechado pela outra ponta"}}) {
        SCOPED_TRACE(c.Nome);
        fs::remove(pasta / "CADTXT.TXT");
        const auto r = ExecutaComSaida(argv, c.Saida);
        EXPECT_EQ(r.Saida, 1) << r.Err;
        EXPECT_EQ(r.Err, std::string("Não foi possível escrever na saída padrão: ") + c.Causa +
                             ". Os arquivos de carga foram gravados.\n");
        EXPECT_TRUE(fs::exists(pasta / "CADTXT.TXT"));
    }
    ::close(cheio);
    ::close(canal[1]);
    // Any command: the list of models to a full disk is an error too.
    const int outro = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    const auto r = ExecutaComSaida({Exe(), "modelos"}, outro);
    ::close(outro);
    EXPECT_EQ(r.Saida, 1);
    EXPECT_EQ(r.Err, "Não foi possível escrever na saída padrão: não há espaço livre no disco.\n");
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool ComSanitizador = true;
#else
constexpr bool ComSanitizador = false;
#endif

TEST(CliSaida, MemoriaInsuficienteEMensagemESaida1) {
    if (ComSanitizador) {
        GTEST_SKIP() << "AddressSanitizer needs more address space than any limit here allows";
    }
    PastaTemporaria pasta;
    testes::EscreveArquivo(pasta / "p.json", ProdutosMGV6("X"));
    int semMemoria = 0;
    // Limits from too small to start up to enough for the whole load: every
    // one ends in a message or a load, never in an abort.
    for (int limite = 30000; limite <= 200000; limite += 10000) {
        SCOPED_TRACE(limite);
        const auto r = testes::Executa(
            {"/bin/sh", "-c",
             "ulimit -v " + std::to_string(limite) +
                 "; exec \"$0\" gerar --modelo modToledoMGV6 --produtos \"$1\" --destino \"$2\"",
             Exe(), pasta / "p.json", pasta.Texto()});
        if (r.Saida == 127) {
            continue; // the loader could not map the libraries: not our program yet
        }
        if (r.Saida == 1) {
            EXPECT_EQ(r.Err, "Memória insuficiente: o comando não pôde ser concluído.\n");
            ++semMemoria;
        } else {
            EXPECT_EQ(r.Saida, 0) << r.Err;
        }
        EXPECT_EQ(LePasta(pasta.Caminho()).Temporarios, std::vector<std::string>{});
    }
    EXPECT_GT(semMemoria, 0) << "no limit ran out of memory: the range needs moving";
}

} // namespace
