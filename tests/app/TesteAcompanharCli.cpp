// `cargabal exportar --acompanhar` end to end: the real program, run as this
// test's child and ended by its id, against the test server.
#include "BancoTeste.hpp"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

namespace {

namespace fs = std::filesystem;
using testes::BancoTeste;
using testes::LeArquivo;
using testes::PastaTemporaria;
using ::testing::HasSubstr;
using ::testing::Not;

// Polls `condicao` until it holds; the limit only keeps a broken build from
// hanging the run.
template <typename F> bool Ate(F condicao) {
    // The deadline is fixed once, before the loop, so a condition that never holds costs about 60
    // seconds in 20 ms polls and then a false result, instead of a hung run.
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < limite) {
        if (condicao()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // One more check after the deadline, so a condition that became true during the final sleep
    // still counts as met.
    return condicao();
}

// Log lines of exports of `modelo` that rewrote `arquivos` files.
int Exportacoes(const std::string& log, const std::string& modelo, int arquivos) {
    // Example: modelo "Toledo" with arquivos 1 needs a line starting "carga Toledo: " and ending
    // "; 1 arquivo regravado"; with 0 it needs "; 0 arquivos regravados", so counts for 0 and 1
    // never match each other's lines.
    const std::string inicio = "carga " + modelo + ": ";
    const std::string fim = "; " + std::to_string(arquivos) +
                            (arquivos == 1 ? " arquivo regravado" : " arquivos regravados");
    int n = 0;
    std::size_t p = 0;
    // Only text up to a '\n' is scanned, so a line the tool is still writing is not counted until
    // its newline arrives.
    for (std::size_t q; (q = log.find('\n', p)) != std::string::npos; p = q + 1) {
        const std::string_view linha(log.data() + p, q - p);
        n += linha.starts_with(inicio) && linha.ends_with(fim) ? 1 : 0;
    }
    return n;
}

int Conta(const std::string& texto, const std::string& trecho) {
    int n = 0;
    // The search resumes one character past each match start, so overlapping matches count too:
    // "aa" in "aaa" gives 2.
    for (auto p = texto.find(trecho); p != std::string::npos; p = texto.find(trecho, p + 1)) {
        ++n;
    }
    return n;
}

// The running tool, its standard error in a file. Killed at the end of the
// test if it is still running.
class Programa {
public:
    // The child's standard input and output go to /dev/null, and its standard error truncates the
    // log file, so Log() holds only this run's messages.
    Programa(const std::vector<std::string>& args, const std::string& log) : FLog(log) {
        posix_spawn_file_actions_t acoes;
        posix_spawn_file_actions_init(&acoes);
        posix_spawn_file_actions_addopen(&acoes, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&acoes, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&acoes, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        // argv points into the caller's strings, which outlive the spawn because it happens inside
        // this constructor; the const_cast only fits the char* const[] that posix_spawn takes.
        std::vector<char*> argv;
        for (const std::string& a : args) {
            argv.push_back(const_cast<char*>(a.c_str()));
        }
        argv.push_back(nullptr);
        // posix_spawn does no PATH search, so args[0] must be a path; the child inherits this
        // process's environment. On failure FPid stays -1, which Rodando() reports and the
        // destructor skips.
        if (posix_spawn(&FPid, argv[0], &acoes, nullptr, argv.data(), environ) != 0) {
            FPid = -1;
        }
        posix_spawn_file_actions_destroy(&acoes);
    }
    ~Programa() {
        // Only a child that Fim() has not reaped is killed and then waited for, so a test that
        // stops early on a failed ASSERT leaves neither a running tool nor a zombie.
        if (FPid > 0) {
            ::kill(FPid, SIGKILL);
            ::waitpid(FPid, nullptr, 0);
        }
    }
    Programa(const Programa&) = delete;
    Programa& operator=(const Programa&) = delete;

    bool Rodando() const { return FPid > 0; }
    std::string Log() const { return LeArquivo(FLog); }
    void Sinal(int sinal) const { ::kill(FPid, sinal); }
    // Exit status; -1 when it ended by a signal or did not end in time.
    int Fim() {
        int estado = 0;
        // WNOHANG inside Ate: a tool that ignores the signal makes Fim() return -1 after the limit
        // instead of blocking the test forever.
        if (!Ate([&] { return ::waitpid(FPid, &estado, WNOHANG) == FPid; })) {
            return -1;
        }
        // Once reaped, the id is forgotten so the destructor cannot signal a process that later
        // reuses it.
        FPid = -1;
        // A death by signal also gives -1, so EXPECT_EQ(Fim(), 0) tells a clean exit after SIGTERM
        // or SIGINT apart from a kill.
        return WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
    }

private:
    std::string FLog;
    pid_t FPid = -1;
};

// Identifies one version of a file: replacing it by rename gives a new inode, rewriting it in
// place gives a new mtime, so equal Marcas mean the file was not touched.
struct Marca {
    ino_t Inode = 0;
    timespec Tempo{};
    bool operator==(const Marca& o) const {
        return Inode == o.Inode && Tempo.tv_sec == o.Tempo.tv_sec &&
               Tempo.tv_nsec == o.Tempo.tv_nsec;
    }
};

// Lets gtest print both fields when an EXPECT_EQ on two Marcas fails.
void PrintTo(const Marca& m, std::ostream* os) {
    *os << "inode " << m.Inode << ", mtime " << m.Tempo.tv_sec << "." << m.Tempo.tv_nsec;
}

Marca MarcaDe(const std::string& caminho) {
    struct stat s {};
    // EXPECT rather than ASSERT because the function returns a value; a failed stat is reported
    // and the zeroed fields are returned.
    EXPECT_EQ(::stat(caminho.c_str(), &s), 0) << caminho;
    return {s.st_ino, s.st_mtim};
}

// Nothing but the load files: no temporary file left behind.
std::vector<std::string> Nomes(const std::string& pasta) {
    std::vector<std::string> nomes;
    for (const auto& e : fs::directory_iterator(pasta)) {
        nomes.push_back(e.path().filename().string());
    }
    // Sorted so that comparing with an expected vector does not depend on the order of directory
    // entries.
    std::sort(nomes.begin(), nomes.end());
    return nomes;
}

// Single-quotes for a POSIX shell, turning each ' into '\'': it's becomes 'it'\''s'. Needed
// because std::system runs through sh and the channel name holds a space.
std::string Aspas(const std::string& s) {
    std::string r = "'";
    for (char c : s) {
        r += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return r + "'";
}

class AcompanharCli : public ::testing::Test {
protected:
    void SetUp() override {
        // Inside SetUp, a skip or failure returns before FBanco is made, and gtest then does not
        // run the test body.
        EXIGE_POSTGRES();
        FBanco = std::make_unique<BancoTeste>();
        // Two products in group 1: QUEIJO at 39.9 sold by weight and PÃO at 0.5, whose last column
        // is 0.75.
        FBanco->Sql("INSERT INTO grupo VALUES (1, 'FRIOS');"
                    "INSERT INTO produto VALUES (1, 'QUEIJO', 39.9, 30, 1, 'KG', NULL, 0),"
                    "(2, 'PÃO', 0.5, 1, 1, 'KU', NULL, 0.75);");
        fs::create_directory(FCarga);
        // Toledo into FCarga is the default; a test rewrites the file before Inicia when it needs
        // another model or folder.
        EscreveIni("Toledo", FCarga);
    }
    void EscreveIni(const std::string& modelo, const std::string& pasta) {
        testes::EscreveArquivo(FIni, FBanco->Ini("[cargabalanca]\r\nmodelo=" + modelo +
                                                 "\r\ncaminho=" + pasta + "\r\n"));
    }
    std::unique_ptr<Programa> Inicia(std::vector<std::string> extras) {
        std::vector<std::string> args = {ORBITRA_CARGABAL, "exportar", "--ini", FIni,
                                         "--acompanhar"};
        args.insert(args.end(), extras.begin(), extras.end());
        // Each Programa truncates the same log.txt, so a test runs one tool at a time.
        auto p = std::make_unique<Programa>(args, FPasta / "log.txt");
        EXPECT_TRUE(p->Rodando());
        return p;
    }
    // When the tool's latest check ended, as the server saw it; empty while
    // one runs.
    std::string UltimaVerificacao() const {
        // The tool's session is found by application_name. An idle session whose last statement
        // was COMMIT has finished a check, and that COMMIT's start time changes with each check;
        // while a check runs the state is not idle, so the result is empty.
        return BancoTeste::Executa(
            FBanco->Nome(), "SELECT query_start::text FROM pg_stat_activity WHERE datname = '" +
                                FBanco->Nome() +
                                "' AND application_name = 'OrbitraCargaBal' AND state = 'idle' "
                                "AND query = 'COMMIT'");
    }
    // Returns once the tool has ended two more checks: at least one whole
    // check, logging included, ran after the call.
    bool DuasVerificacoes() const {
        std::string vista = UltimaVerificacao();
        // Two new values rather than one: the first may belong to a check that was already under
        // way at the call, and only the second proves that a whole check began after it.
        for (int i = 0; i < 2; ++i) {
            const bool nova = Ate([&] {
                const std::string agora = UltimaVerificacao();
                if (agora.empty() || agora == vista) {
                    return false;
                }
                vista = agora;
                return true;
            });
            if (!nova) {
                return false;
            }
        }
        return true;
    }
    void Preco(const char* preco) const {
        // Only product 1 changes; in the Toledo load, 41.9 appears as "004190".
        FBanco->Sql(std::string("UPDATE produto SET preco = ") + preco + " WHERE codproduto = 1");
    }

    PastaTemporaria FPasta;
    std::unique_ptr<BancoTeste> FBanco;
    std::string FIni = FPasta / "loja.ini";
    std::string FCarga = FPasta / "carga";
    std::string FItens = FPasta / "carga/TXITENS.TXT";
};

TEST_F(AcompanharCli, SoMudancasReaisChegamAPasta) {
    // A one-second interval keeps the periodic checks coming fast enough for the test.
    auto p = Inicia({"--intervalo", "1"});
    // The first check finds both products new and writes the single Toledo file.
    ASSERT_TRUE(Ate([&] { return Exportacoes(p->Log(), "Toledo", 1) == 1; })) << p->Log();
    EXPECT_THAT(LeArquivo(FItens), HasSubstr("003990"));
    EXPECT_THAT(p->Log(), HasSubstr("carga Toledo: 0 preços alterados, 2 produtos novos, 0 "
                                    "removidos; 1 arquivo regravado\n"));
    // Taken after the first export, so the quiet checks that follow must leave this exact inode
    // and mtime.
    const Marca primeira = MarcaDe(FItens);

    ASSERT_TRUE(DuasVerificacoes()) << p->Log();
    // Still one "carga Toledo:" line after two full checks: a check that finds no change neither
    // logs nor writes.
    EXPECT_EQ(Conta(p->Log(), "carga Toledo:"), 1) << "a check without a change exports nothing";
    EXPECT_EQ(MarcaDe(FItens), primeira);

    // A value the export reads changed, but not the bytes of the load (Toledo
    // writes whole cents; the last row stays last): exported, no file
    // replaced.
    FBanco->Sql("UPDATE produto SET preco = 0.501 WHERE codproduto = 2");
    // 0.5 becomes 0.501, which is still 50 cents in whole cents, so the export runs and logs 0
    // files rewritten.
    ASSERT_TRUE(Ate([&] { return Exportacoes(p->Log(), "Toledo", 0) == 1; })) << p->Log();
    EXPECT_EQ(MarcaDe(FItens), primeira);

    Preco("41.9");
    // Two exports with one file each: the first load and this price change.
    ASSERT_TRUE(Ate([&] { return Exportacoes(p->Log(), "Toledo", 1) == 2; })) << p->Log();
    EXPECT_THAT(LeArquivo(FItens), HasSubstr("004190"));
    // A new inode: the load file is replaced as a whole, not rewritten in place.
    EXPECT_NE(MarcaDe(FItens).Inode, primeira.Inode);
    // The change log: a summary, then each changed product, old → new.
    EXPECT_THAT(p->Log(), HasSubstr("carga Toledo: 1 preço alterado, 0 produtos novos, 0 "
                                    "removidos; 1 arquivo regravado\n1 QUEIJO: ValorVenda "
                                    "\"39.90\" → \"41.90\"\n"));
    // The 0.501 export, whose load bytes were unchanged, is logged as no product changed.
    EXPECT_THAT(p->Log(),
                HasSubstr("carga Toledo: nenhum produto alterado; 0 arquivos regravados"));

    // SIGTERM must end the tool with exit status 0 and make its last log line the signal message.
    p->Sinal(SIGTERM);
    EXPECT_EQ(p->Fim(), 0);
    const std::string log = p->Log();
    EXPECT_THAT(log, HasSubstr("Acompanhando o banco \"" + FBanco->Nome()));
    EXPECT_THAT(log, ::testing::EndsWith("Encerrado por sinal.\n"));
    EXPECT_THAT(log, Not(HasSubstr("\x1b"))) << "no colours";
    // Only the load file remains after the replacements, so no temporary file was left behind.
    EXPECT_EQ(Nomes(FCarga), std::vector<std::string>{"TXITENS.TXT"});
}

// The shipped triggers, on a channel whose name needs quoting; an interval
// that would never come within the test.
TEST_F(AcompanharCli, AvisoDoCanalVerificaNaHora) {
    const std::string canal = "Carga Loja";
    // -X skips the user's psqlrc, and ON_ERROR_STOP makes psql exit non-zero at the first failing
    // statement, so the ASSERT catches a broken script. The channel name reaches the script as the
    // psql variable canal.
    const std::string psql = "psql -X -q -v ON_ERROR_STOP=1 -h " + Aspas(BancoTeste::Host()) +
                             " -U " + Aspas(BancoTeste::Usuario()) + " -d " +
                             Aspas(FBanco->Nome()) + " -v canal=" + Aspas(canal) + " -f " +
                             Aspas(std::string(ORBITRA_SOURCE_DIR) + "/packaging/notificacao.sql");
    ASSERT_EQ(std::system(psql.c_str()), 0) << psql;
    // With an interval of one day, any export after the first can only have been started by a
    // notification on the channel.
    auto p = Inicia({"--intervalo", "86400", "--canal", canal});
    ASSERT_TRUE(Ate([&] { return Exportacoes(p->Log(), "Toledo", 1) == 1; })) << p->Log();
    EXPECT_THAT(p->Log(), HasSubstr("canal \"Carga Loja\""));

    Preco("41.9");
    ASSERT_TRUE(Ate([&] { return Exportacoes(p->Log(), "Toledo", 1) == 2; })) << p->Log();
    EXPECT_THAT(LeArquivo(FItens), HasSubstr("004190"));
    // With the groups deleted, the tool reports that no products were given; the next check logs
    // the failure, and the previous load must stay.
    FBanco->Sql("DELETE FROM grupo");
    ASSERT_TRUE(Ate([&] { return Conta(p->Log(), "Falha na exportação") == 1; })) << p->Log();
    EXPECT_THAT(p->Log(), HasSubstr("Não foram informados os produtos"));
    EXPECT_THAT(LeArquivo(FItens), HasSubstr("004190")) << "an empty catalogue writes nothing";
}

TEST_F(AcompanharCli, ServidorParadoEReiniciado) {
    // The cluster folder is set only where this test may stop and restart the server itself;
    // otherwise the test skips.
    const char* cluster = std::getenv("ORBITRA_TEST_PGPASTA");
    if (cluster == nullptr) {
        GTEST_SKIP() << "ORBITRA_TEST_PGPASTA não definido: o cluster não é deste teste";
    }
    auto servidor = [&](const char* acao) {
        const std::string comando = std::string(ORBITRA_SOURCE_DIR) +
                                    "/scripts/lib/pg-controle.sh " + acao + " " + Aspas(cluster);
        // This ASSERT returns only from the lambda; the failure is still recorded for the test.
        ASSERT_EQ(std::system(comando.c_str()), 0) << acao;
    };
    auto p = Inicia({"--intervalo", "1"});
    ASSERT_TRUE(Ate([&] { return Exportacoes(p->Log(), "Toledo", 1) == 1; })) << p->Log();
    const Marca antes = MarcaDe(FItens);

    servidor("para");
    // The wait's result is stored and asserted only after the restart, so a missing message never
    // leaves the server down for the tests that follow.
    const bool fora = Ate([&] { return Conta(p->Log(), "Banco de dados inacessível") == 1; });
    servidor("inicia");
    ASSERT_TRUE(fora) << p->Log();
    EXPECT_EQ(MarcaDe(FItens), antes) << "nothing written while the server is away";
    Preco("41.9");
    ASSERT_TRUE(Ate([&] { return Exportacoes(p->Log(), "Toledo", 1) == 2; })) << p->Log();
    EXPECT_THAT(LeArquivo(FItens), HasSubstr("004190"));
    const std::string log = p->Log();
    // Exactly one outage line and one recovery line: repeated failed checks while the server is
    // away do not repeat the message.
    EXPECT_EQ(Conta(log, "Banco de dados inacessível"), 1) << log;
    EXPECT_EQ(Conta(log, "Banco de dados acessível de novo."), 1) << log;
}

TEST_F(AcompanharCli, SighupReleAConfiguracaoESigintEncerra) {
    const std::string outra = FPasta / "outra";
    fs::create_directory(outra);
    // Filizola writes CADTXT.TXT into FCarga.
    EscreveIni("Filizola", FCarga);
    // With an hour between checks, the Toledo export can only come from the SIGHUP reread.
    auto p = Inicia({"--intervalo", "3600"});
    ASSERT_TRUE(Ate([&] { return Exportacoes(p->Log(), "Filizola", 1) == 1; })) << p->Log();
    const Marca filizola = MarcaDe(FPasta / "carga/CADTXT.TXT");

    // The new settings switch both the model and the folder, so the reread is visible in a
    // different file.
    EscreveIni("Toledo", outra);
    p->Sinal(SIGHUP);
    ASSERT_TRUE(Ate([&] { return Exportacoes(p->Log(), "Toledo", 1) == 1; })) << p->Log();
    EXPECT_THAT(LeArquivo(outra + "/TXITENS.TXT"), HasSubstr("QUEIJO"));
    // The Filizola file in the old folder is left as it was after the switch.
    EXPECT_EQ(MarcaDe(FPasta / "carga/CADTXT.TXT"), filizola);
    EXPECT_THAT(p->Log(), HasSubstr("carga Toledo em " + outra));

    // A settings file that went away: the running settings stay.
    fs::remove(FIni);
    // With the file removed, the reread fails; the tool logs that the previous settings still
    // apply, naming loja.ini, and keeps running.
    p->Sinal(SIGHUP);
    ASSERT_TRUE(Ate([&] {
        return Conta(p->Log(), "A configuração anterior continua valendo.") == 1;
    })) << p->Log();
    EXPECT_THAT(p->Log(), HasSubstr("loja.ini"));

    // SIGINT also ends the tool with exit status 0.
    p->Sinal(SIGINT);
    EXPECT_EQ(p->Fim(), 0);
}

// A folder no one may write into, for root too: immutable where root runs
// the tests, read-only otherwise. Undone at the end.
class PastaTravada {
public:
    explicit PastaTravada(const std::string& pasta) : FPasta(pasta) {
        // Permission bits are enough when not root; root bypasses them, so the immutable
        // attribute, which blocks even root, is set instead.
        if (::geteuid() != 0) {
            FTravada = ::chmod(pasta.c_str(), 0555) == 0;
            return;
        }
        const int fd = ::open(pasta.c_str(), O_RDONLY | O_DIRECTORY);
        int atributos = 0;
        // Existing flags are read first and only the immutable bit is added. FTravada becomes true
        // only if setting it succeeded; where the filesystem does not support it, it stays false
        // and the test's ASSERT reports it.
        if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &atributos) == 0) {
            atributos |= FS_IMMUTABLE_FL;
            FTravada = ::ioctl(fd, FS_IOC_SETFLAGS, &atributos) == 0;
        }
        if (fd >= 0) {
            ::close(fd);
        }
    }
    ~PastaTravada() { Destrava(); }
    PastaTravada(const PastaTravada&) = delete;
    PastaTravada& operator=(const PastaTravada&) = delete;

    bool Travada() const { return FTravada; }
    void Destrava() {
        if (!FTravada) {
            return;
        }
        // Cleared first, so the destructor after an explicit Destrava() does nothing.
        FTravada = false;
        if (::geteuid() != 0) {
            ::chmod(FPasta.c_str(), 0755);
            return;
        }
        const int fd = ::open(FPasta.c_str(), O_RDONLY | O_DIRECTORY);
        int atributos = 0;
        if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &atributos) == 0) {
            // Only the immutable bit is removed; the directory's other flags stay as they were.
            atributos &= ~FS_IMMUTABLE_FL;
            ::ioctl(fd, FS_IOC_SETFLAGS, &atributos);
        }
        if (fd >= 0) {
            ::close(fd);
        }
    }

private:
    std::string FPasta;
    bool FTravada = false;
};

TEST_F(AcompanharCli, PastaSomenteLeituraOuSumidaGuardaOsArquivosAnteriores) {
    auto p = Inicia({"--intervalo", "1"});
    ASSERT_TRUE(Ate([&] { return Exportacoes(p->Log(), "Toledo", 1) == 1; })) << p->Log();
    struct Caso {
        const char* Nome;
        bool Trava; // else the folder is moved away
        const char* Preco;
        const char* TextoPreco;
        const char* Mensagem;
    };
    const Caso casos[] = {
        {"somente leitura", true, "41.9", "004190", "Não foi possível gravar o arquivo"},
        {"sumida", false, "43.9", "004390", "Diretorio informado não existe!"},
    };
    // Moving the folder to a sibling makes it vanish for the tool while keeping the old load to
    // inspect.
    const std::string fora = FCarga + ".fora";
    // Each finished case adds one "Falha na exportação" line and one "Exportação normalizada."
    // line, so the expected counts are falhas + 1 and falhas.
    int falhas = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.Nome);
        const std::string anterior = LeArquivo(FItens);
        const Marca marca = MarcaDe(FItens);
        // The optional holds a lock only in the read-only case; it is destroyed at the end of each
        // iteration, unlocking the folder even when an ASSERT returns early.
        std::optional<PastaTravada> trava;
        if (c.Trava) {
            trava.emplace(FCarga);
            ASSERT_TRUE(trava->Travada()) << "could not make the folder read-only here";
        } else {
            fs::rename(FCarga, fora);
        }
        // A different price in each case, 41.9 then 43.9, so each case has a real change that must
        // be exported once the folder is back.
        Preco(c.Preco);
        ASSERT_TRUE(Ate([&] { return Conta(p->Log(), "Falha na exportação") == falhas + 1; }))
            << p->Log();
        EXPECT_THAT(p->Log(), HasSubstr(c.Mensagem));
        ASSERT_TRUE(DuasVerificacoes());
        // Two more whole checks have run since the failure, yet its message appears once: a
        // failure that persists is logged once.
        EXPECT_EQ(Conta(p->Log(), "Falha na exportação"), falhas + 1) << "logged once";
        // The old load is checked where it now lies: in FCarga when locked, and in the moved
        // folder otherwise.
        const std::string onde = (c.Trava ? FCarga : fora) + "/TXITENS.TXT";
        EXPECT_EQ(LeArquivo(onde), anterior);
        EXPECT_EQ(MarcaDe(onde), marca);
        if (c.Trava) {
            trava->Destrava();
        } else {
            fs::rename(fora, FCarga);
        }
        ++falhas;
        // After the folder is restored, the next check exports the pending price and logs the
        // recovery.
        ASSERT_TRUE(Ate([&] { return Conta(p->Log(), "Exportação normalizada.") == falhas; }))
            << p->Log();
        EXPECT_THAT(LeArquivo(FItens), HasSubstr(c.TextoPreco));
        // Even after the failed writes, no temporary file is left in the folder.
        EXPECT_EQ(Nomes(FCarga), std::vector<std::string>{"TXITENS.TXT"});
    }
}

} // namespace
