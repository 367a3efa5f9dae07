// `cargabal atualizar` end to end, as a script on a store computer runs it:
// the real program against the loopback service, with real executables and
// archives. Whatever the server does, the folder keeps its copy byte for byte
// unless a good archive replaces it.
#include "FabricaPE.hpp"
#include "FabricaZip.hpp"
#include "ServidorTeste.hpp"
#include "XdgOpenFalso.hpp"
#include "atualizacao/uAtualizacaoAPI.hpp"
#include "comum/PastaTemporaria.hpp"
#include "comum/Processo.hpp"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using atualizacao::ProdutoAtualizador;

constexpr std::size_t MiB = 1024 * 1024;

// Maps every path below pasta, relative to it, to the file's bytes, or to "<pasta>" for a
// directory; comparing two maps catches any entry added, removed or changed byte for byte, and the
// ordered map makes the comparison independent of directory iteration order.
std::map<std::string, std::string> Fotografia(const fs::path& pasta) {
    std::map<std::string, std::string> foto;
    for (const auto& e : fs::recursive_directory_iterator(pasta)) {
        foto[e.path().lexically_relative(pasta).string()] =
            e.is_directory() ? "<pasta>" : testes::LeArquivo(e.path());
    }
    return foto;
}

class AtualizarCliTest : public ::testing::Test {
protected:
    // Built once for every test: the v3 and v4 executables, a foreign one, and one archive per
    // server behaviour under test, all served from the server's "arquivos" folder.
    static void SetUpTestSuite() {
        Raiz = new testes::PastaTemporaria();
        Servidor = new testes::ServidorTeste(Raiz->Caminho() / "servidor");
        for (const auto& [nome, versao] : {std::pair{"v3.exe", "3.0.0.1"}, {"v4.exe", "4.2.0.0"}}) {
            testes::CriaExecutavel(*Raiz / nome,
                                   testes::Recurso("VANDREL Sistemas", ProdutoAtualizador, versao));
        }
        // Same product name as the updater but another company, so the Atualizador.exe inside
        // sem-atualizador.zip must not count as the updater.
        testes::CriaExecutavel(*Raiz / "alheio.exe",
                               testes::Recurso("Outra Empresa", ProdutoAtualizador, "9"));
        const testes::TEntradaZip v4{"Atualizador.exe", testes::LeArquivo(*Raiz / "v4.exe")};
        const auto arquivos = Servidor->Raiz() / "arquivos";
        testes::CriaZip(arquivos / "bom.zip", {v4});
        testes::EscreveArquivo(arquivos / "texto.zip", "<html>isto não é um zip</html>");
        // The second entry's "../" would place it outside the program folder.
        testes::CriaZip(arquivos / "hostil.zip", {v4, {"../evil.txt", "x"}});
        testes::CriaZip(
            arquivos / "sem-atualizador.zip",
            {{"leia.txt", "x"}, {"Atualizador.exe", testes::LeArquivo(*Raiz / "alheio.exe")}});
        testes::CriaZip(arquivos / "grande-download.zip",
                        {v4, {"dados.bin", std::string(MiB, 'd')}});
        // The disk-full-on-unpack case caps the program's file size at 1000000 bytes, so writing
        // this 2 MiB entry is what fails.
        testes::CriaZip(arquivos / "grande-entrada.zip",
                        {v4, {"dados.bin", std::string(2 * MiB, '\0'), false, true}});
        // 576 MiB of zeros in a few hundred KiB.
        testes::CriaZipDeZeros(arquivos / "bomba.zip", 9, 64 * MiB, {v4});
    }
    // The server goes first because it serves from a folder inside Raiz.
    static void TearDownTestSuite() {
        delete Servidor;
        delete Raiz;
    }

    // Each test starts from an empty request log, settings pointing at the server, a service
    // announcing bom.zip, the v3 copy and a subfolder with a file, so snapshots also cover nested
    // content; Programa and Config are fresh folders per test.
    void SetUp() override {
        Servidor->Limpa();
        Ini(Servidor->Url());
        Servico("/arquivos/bom.zip");
        testes::EscreveArquivo(Programa / "Atualizador.exe", Modelo("v3.exe"));
        fs::create_directory(Programa.Caminho() / "dados");
        testes::EscreveArquivo(Programa / "dados/config.txt", "x=1");
    }

    static std::string Modelo(const char* nome) { return testes::LeArquivo(*Raiz / nome); }
    void Ini(const std::string& servidor) {
        testes::EscreveArquivo(Config / "arquivo.ini",
                               "[atualizacao]\nservidor=" + servidor + "\n");
    }
    // The service announces version 4, so the v3 copy is behind it while a v4 copy counts as
    // current.
    void Servico(const std::string& url) {
        testes::EscreveArquivo(Servidor->Raiz() / "versoes" / "OrbitraAtualizacao.json",
                               R"({"projeto":"OrbitraAtualizacao","versao":4,"url":")" +
                                   Servidor->Url(url) + R"(","nomeexe":"Atualizador.exe"})");
    }
    // By default the run is told not to open the copy; passing an empty list leaves the program
    // free to open it.
    std::vector<std::string> Comando(std::vector<std::string> extras = {"--sem-abrir"}) const {
        std::vector<std::string> argv = {CARGABAL_CLI,     "atualizar", "--pasta",
                                         Programa.Texto(), "--ini",     Config / "arquivo.ini"};
        argv.insert(argv.end(), extras.begin(), extras.end());
        return argv;
    }

    static testes::PastaTemporaria* Raiz;
    static testes::ServidorTeste* Servidor;
    testes::PastaTemporaria Programa;
    testes::PastaTemporaria Config;
};
testes::PastaTemporaria* AtualizarCliTest::Raiz = nullptr;
testes::ServidorTeste* AtualizarCliTest::Servidor = nullptr;

// The slow answer (4 steps, 50 ms apart) lets progress reach the "100%" line on standard error.
TEST_F(AtualizarCliTest, GoodArchiveReplacesTheCopyAndRetiresTheOldOne) {
    Servico("/arquivos/bom.zip?passos=4&pausa=50"); // slow enough to report progress
    const auto r = testes::Executa(Comando());
    EXPECT_EQ(r.Saida, 0) << r.Err;
    // Expected: the v4 bytes in place, the v3 bytes kept under the retired name, and nothing else
    // changed, so no temporary file may remain.
    auto esperada = Fotografia(Programa.Caminho());
    esperada["Atualizador.exe"] = Modelo("v4.exe");
    esperada["Atualizador.exe_OrbitraAtualizacao_3"] = Modelo("v3.exe");
    EXPECT_EQ(Fotografia(Programa.Caminho()), esperada);
    // Every message goes to standard error; standard output stays empty.
    EXPECT_EQ(r.Out, "");
    EXPECT_NE(r.Err.find("Baixando o atualizador"), std::string::npos) << r.Err;
    EXPECT_NE(r.Err.find("100%"), std::string::npos) << r.Err;
    EXPECT_TRUE(r.Err.ends_with("O atualizador está atualizado: \"" + Programa / "Atualizador.exe" +
                                "\"\n"))
        << r.Err;
    // Run again: nothing to download.
    Servidor->Limpa();
    // With the log cleared and the copy now current, this run must not request anything under
    // /arquivos/.
    const auto de_novo = testes::Executa(Comando());
    EXPECT_EQ(de_novo.Saida, 0) << de_novo.Err;
    EXPECT_EQ(Servidor->Registro().find("/arquivos/"), std::string::npos);
}

TEST_F(AtualizarCliTest, EveryFailureLeavesTheFolderAsItWas) {
    struct Caso {
        const char* Nome;
        std::string Arquivo; // where the service points
        std::string Mensagem;
        std::string Servico = "";       // the service's address, when not the usual one
        std::string LimiteArquivo = ""; // a file-size limit for the program, in bytes
    };
    // "URL" in a message stands for the archive's address and is filled in before matching. Sizes:
    // 10737418240 / 1048576 = 10240 MiB announced; 513 MiB is one past the 512 MiB limit; the
    // bomb's nine 64 MiB entries give 576 MiB, and with the v4 executable the program reports 577
    // MiB.
    const Caso casos[] = {
        {"404", "/arquivos/sumiu.zip", "\"URL\": o servidor respondeu 404."},
        {"500", "/erro/500", "\"URL\": o servidor respondeu 500."},
        {"não é zip", "/arquivos/texto.zip", "\"URL\" foi recusado: não é um arquivo zip válido."},
        {"entrada saindo da pasta", "/arquivos/hostil.zip",
         "foi recusado: a entrada \"../evil.txt\" sairia da pasta do programa."},
        {"sem o atualizador", "/arquivos/sem-atualizador.zip",
         "foi recusado: o arquivo zip não contém o atualizador"},
        {"10 GiB anunciados", "/anuncia/10737418240/a.zip",
         "\"URL\": o servidor anuncia 10240 MiB, acima do limite de 512 MiB."},
        {"corpo crescendo além do limite", "/cresce/" + std::to_string(513 * MiB),
         "\"URL\" falhou: o arquivo passa do limite de 512 MiB."},
        {"transferência cortada", "/cai/50000",
         "\"URL\" falhou: a transferência foi interrompida antes do fim."},
        {"bomba zip", "/arquivos/bomba.zip",
         "foi recusado: o conteúdo do arquivo zip ocupa 577 MiB, acima do limite de 512 MiB."},
        {"serviço calado por 15 s", "/arquivos/bom.zip",
         "não respondeu (tempo esgotado sem resposta).", "/mudo/15"},
        {"disco cheio ao baixar", "/arquivos/grande-download.zip",
         "falhou: não foi possível gravá-lo: o arquivo excede o tamanho máximo permitido.", "",
         "500000"},
        {"disco cheio ao descompactar", "/arquivos/grande-entrada.zip",
         "Não foi possível descompactar o atualizador baixado de \"URL\": não foi possível gravar "
         "\"dados.bin\": o arquivo excede o tamanho máximo permitido.",
         "", "1000000"},
    };
    // Each case runs in the same folder, so the snapshot is retaken per case and a case that
    // altered the folder would also show up in the next one.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.Nome);
        Servico(c.Arquivo);
        // An empty Servico gives the server's usual address; "/mudo/15" points the settings at an
        // address that stays silent for 15 s.
        Ini(Servidor->Url(c.Servico));
        const auto antes = Fotografia(Programa.Caminho());
        auto argv = Comando();
        if (!c.LimiteArquivo.empty()) {
            // prlimit applies the file-size limit to the child alone, so only the program's own
            // writes fail.
            argv.insert(argv.begin(), {"/usr/bin/prlimit", "--fsize=" + c.LimiteArquivo, "--"});
        }
        const auto r = testes::Executa(argv);
        // Every failure in the table must end with exit status 1.
        EXPECT_EQ(r.Saida, 1) << r.Err;
        std::string esperada = c.Mensagem;
        if (const auto p = esperada.find("URL"); p != std::string::npos) {
            // Only the first "URL" is replaced, and with the archive's address, not the service's.
            esperada.replace(p, 3, Servidor->Url(c.Arquivo));
        }
        EXPECT_NE(r.Err.find(esperada), std::string::npos) << r.Err;
        EXPECT_EQ(Fotografia(Programa.Caminho()), antes);
        // A library's English progress or error text must not reach the user.
        EXPECT_EQ(r.Err.find("Transferred"), std::string::npos) << r.Err; // no English
    }
}

// With the v4 copy already in place there is nothing to download, and the run goes straight to
// opening the copy.
TEST_F(AtualizarCliTest, OpensTheCurrentCopyUnlessToldNot) {
    testes::EscreveArquivo(Programa / "Atualizador.exe", Modelo("v4.exe"));
    {
        testes::XdgOpenFalso xdg(0);
        const auto r = testes::Executa(Comando({}));
        EXPECT_EQ(r.Saida, 0) << r.Err;
        // The fake records each path it was asked to open, one per line.
        EXPECT_EQ(xdg.Abertos(), Programa / "Atualizador.exe" + "\n");
    }
    {
        // No program for Windows executables: told, but the copy is current.
        testes::XdgOpenFalso xdg(3);
        // With the fake built with 3, opening fails, yet the exit status stays 0 because the copy
        // itself is current.
        const auto r = testes::Executa(Comando({}));
        EXPECT_EQ(r.Saida, 0) << r.Err;
        EXPECT_NE(r.Err.find("O atualizador está atualizado em \"" + Programa / "Atualizador.exe" +
                             "\", mas não foi possível abri-lo: nenhum programa da área de "
                             "trabalho abre este tipo de arquivo."),
                  std::string::npos)
            << r.Err;
    }
    // The default --sem-abrir must leave the fake with nothing opened.
    testes::XdgOpenFalso xdg(0);
    EXPECT_EQ(testes::Executa(Comando()).Saida, 0);
    EXPECT_EQ(xdg.Abertos(), "");
}

// Without --pasta and --ini: the program's folder and the settings beside it.
TEST_F(AtualizarCliTest, DefaultsAreTheProgramFolderAndTheSettingsBesideIt) {
    // A link to the program inside Programa makes that its own folder; where a hard link cannot be
    // made, a copy serves the same purpose.
    const fs::path programa = Programa / "cargabal";
    std::error_code ec;
    fs::create_hard_link(CARGABAL_CLI, programa, ec);
    if (ec) {
        fs::copy_file(CARGABAL_CLI, programa);
    }
    fs::copy_file(Config / "arquivo.ini", Programa / "arquivo.ini");
    // Neither --pasta nor --ini is given, so the folder and the settings come from the program's
    // location.
    const auto r = testes::Executa({programa.string(), "atualizar", "--sem-abrir"});
    EXPECT_EQ(r.Saida, 0) << r.Err;
    EXPECT_EQ(testes::LeArquivo(Programa / "Atualizador.exe"), Modelo("v4.exe"));
}

// Help exits 0 and prints on standard output; each usage error exits 2, leaves the folder
// untouched and sends no request to the server.
TEST_F(AtualizarCliTest, BadUsage) {
    const auto ajuda = testes::Executa({CARGABAL_CLI, "atualizar", "--help"});
    EXPECT_EQ(ajuda.Saida, 0);
    EXPECT_NE(
        ajuda.Out.find("Uso: cargabal atualizar [--ini ARQUIVO] [--pasta PASTA] [--sem-abrir]"),
        std::string::npos);
    struct Caso {
        std::vector<std::string> Args;
        std::string Mensagem;
    };
    const Caso casos[] = {
        {{"--abrir"}, "Opção desconhecida: \"--abrir\""},
        {{"--pasta"}, "A opção --pasta precisa de um valor."},
        {{"--pasta", Programa / "nao-existe"},
         "Pasta não encontrada: \"" + Programa / "nao-existe"},
        {{"--pasta", Programa / "Atualizador.exe"}, "Pasta não encontrada"},
        {{"--pasta", Programa.Texto(), "--ini", Config / "outro.ini"},
         "Arquivo de configuração não encontrado: \"" + Config / "outro.ini"},
    };
    const auto antes = Fotografia(Programa.Caminho());
    for (const Caso& c : casos) {
        std::vector<std::string> argv = {CARGABAL_CLI, "atualizar"};
        argv.insert(argv.end(), c.Args.begin(), c.Args.end());
        const auto r = testes::Executa(argv);
        EXPECT_EQ(r.Saida, 2) << c.Mensagem;
        EXPECT_NE(r.Err.find(c.Mensagem), std::string::npos) << r.Err;
    }
    EXPECT_EQ(Fotografia(Programa.Caminho()), antes);
    EXPECT_EQ(Servidor->Registro(), "");
}

// A scheduled job stopped with SIGTERM in the middle of the download: the
// download is cancelled and its file removed.
TEST_F(AtualizarCliTest, InterruptedDownloadLeavesTheFolderAsItWas) {
    // 200 steps 100 ms apart keep the transfer running for about 20 s, long enough to stop it
    // midway.
    Servico("/arquivos/bom.zip?passos=200&pausa=100");
    const auto antes = Fotografia(Programa.Caminho());
    const auto argv = Comando();
    std::vector<char*> args;
    for (const auto& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    const std::string erros = Config / "erros.txt";
    // The child's standard error (descriptor 2) goes to a file so its message can be read after it
    // exits.
    posix_spawn_file_actions_addopen(&acoes, 2, erros.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    // Spawned directly rather than through testes::Executa so the test can signal it while it
    // runs; environ gives it this process's environment.
    ASSERT_EQ(::posix_spawn(&pid, args[0], &acoes, nullptr, args.data(), environ), 0);
    posix_spawn_file_actions_destroy(&acoes);
    // Stop it once the download is being written.
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The download's file shows up as one more entry in the snapshot; after 30 s the signal is
    // sent anyway.
    while (Fotografia(Programa.Caminho()).size() == antes.size() &&
           std::chrono::steady_clock::now() < limite) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGTERM);
    int estado = 0;
    ::waitpid(pid, &estado, 0);
    // A normal exit with status 1, not death by the signal, shows the program handled SIGTERM
    // itself.
    ASSERT_TRUE(WIFEXITED(estado));
    EXPECT_EQ(WEXITSTATUS(estado), 1);
    EXPECT_NE(testes::LeArquivo(erros).find("O download do atualizador foi cancelado. A pasta do "
                                            "programa não foi alterada."),
              std::string::npos)
        << testes::LeArquivo(erros);
    // The partly written file is gone and the copy is as it was.
    EXPECT_EQ(Fotografia(Programa.Caminho()), antes);
}

} // namespace
