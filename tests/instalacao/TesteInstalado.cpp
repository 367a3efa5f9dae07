// The programs as root installs them, run by an ordinary user with a scratch
// home. verifica-usuario.sh installs the build into a prefix the user cannot
// write, copies this program into the installed program folder (suites
// "Instalado") and into a portable copy the user owns (suite "Portatil"), and
// runs it as that user; so the lookup sees the real /proc/self/exe and the
// real permissions.
#include "BancoTeste.hpp"
#include "Dubles.hpp"
#include "FabricaPE.hpp"
#include "FabricaZip.hpp"
#include "ServidorTeste.hpp"
#include "app/Configuracao.hpp"
#include "atualizacao/ConsultaVersao.hpp"
#include "atualizacao/uAtualizacaoAPI.hpp"
#include "comum/Locais.hpp"
#include "comum/PastaTemporaria.hpp"
#include "comum/Processo.hpp"

#if ORBITRA_COM_JANELA
#include "app/UPrincipal.hpp"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <array>
#include <deque>
#endif

#include <algorithm>
#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using testes::BancoTeste;
using testes::LeArquivo;
using testes::PastaTemporaria;
using ::testing::HasSubstr;

fs::path PastaDoPrograma() {
    return fs::read_symlink("/proc/self/exe").parent_path();
}
fs::path Home() {
    const char* home = std::getenv("HOME");
    return home != nullptr ? home : "";
}
fs::path PastaDoUsuario() {
    return Home() / ".config/orbitra-cargabal";
}
fs::path ArquivoDoUsuario() {
    return PastaDoUsuario() / "arquivo.ini";
}
fs::path PastaDeDados() {
    return Home() / ".local/share/orbitra-cargabal";
}
// <prefix>/lib/orbitra-cargabal → <prefix>/etc/orbitra-cargabal/arquivo.ini
fs::path ArquivoDoSistema() {
    return PastaDoPrograma().parent_path().parent_path() / "etc/orbitra-cargabal/arquivo.ini";
}

std::vector<std::string> Nomes(const fs::path& pasta) {
    std::vector<std::string> nomes;
    std::error_code ec;
    for (fs::directory_iterator it(pasta, ec), fim; !ec && it != fim; it.increment(ec)) {
        nomes.push_back(it->path().filename().string());
    }
    std::sort(nomes.begin(), nomes.end());
    return nomes;
}

void RemoveTudo(const fs::path& pasta) {
    std::error_code ec;
    fs::permissions(pasta, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(pasta, ec);
}

testes::ResultadoProcesso Cargabal(const std::vector<std::string>& args) {
    std::vector<std::string> argv{(PastaDoPrograma() / "cargabal").string()};
    argv.insert(argv.end(), args.begin(), args.end());
    return testes::Executa(argv);
}

#if ORBITRA_COM_JANELA
// One QApplication for the whole run, gone before the program exits.
class AmbienteQt : public ::testing::Environment {
public:
    void SetUp() override {
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        FApp = std::make_unique<QApplication>(FArgc, FArgv.data());
    }
    void TearDown() override { FApp.reset(); }

private:
    int FArgc = 1;
    char FNome[18] = "instalacao_tests";
    std::array<char*, 2> FArgv = {FNome, nullptr};
    std::unique_ptr<QApplication> FApp;
};
[[maybe_unused]] ::testing::Environment* const Ambiente =
    ::testing::AddGlobalTestEnvironment(new AmbienteQt);

struct DialogosGravados : loja::IDialogos {
    std::vector<std::string> Mensagens;
    std::deque<QString> Pastas;
    void Mensagem(QWidget*, const QString& texto) override {
        Mensagens.push_back(texto.toStdString());
    }
    void Aviso(QWidget*, const QString& texto, const QString&) override {
        Mensagens.push_back(texto.toStdString());
    }
    std::optional<QString> EscolhePasta(QWidget*, const QString&) override {
        if (Pastas.empty()) {
            return std::nullopt;
        }
        QString pasta = Pastas.front();
        Pastas.pop_front();
        return pasta;
    }
};

// The window as the program builds it, with the settings files it finds;
// chooses `destino` and exports. Returns the messages shown.
std::vector<std::string> ExportaPelaJanela(const std::string& destino) {
    loja::TDM1 dm;
    DialogosGravados dialogos;
    dialogos.Pastas.push_back(QString::fromStdString(destino));
    loja::TFCargaBalanca janela(dm, loja::ArquivosConfiguracao(), dialogos);
    janela.show();
    QTest::mouseClick(janela.findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton);
    QTest::mouseClick(janela.findChild<QToolButton*>(QStringLiteral("BitBtn1")), Qt::LeftButton);
    return dialogos.Mensagens;
}
#endif

// Installed by root: the program's folder is not the user's to write.
class Instalado : public ::testing::Test {
protected:
    static void SetUpTestSuite() { SistemaOriginal = LeArquivo(ArquivoDoSistema()); }

    void SetUp() override {
        ASSERT_NE(::geteuid(), 0u)
            << "root escreve em qualquer pasta; rode por verifica-usuario.sh";
        ASSERT_NE(::access(PastaDoPrograma().c_str(), W_OK), 0)
            << PastaDoPrograma() << " é gravável: rode por verifica-usuario.sh";
        ASSERT_FALSE(comum::LocaisDoProcesso().Portatil);
        RemoveTudo(PastaDoUsuario());
        RemoveTudo(PastaDeDados());
        testes::EscreveArquivo(ArquivoDoSistema(), SistemaOriginal);
        FProgramaAntes = Nomes(PastaDoPrograma());
    }
    void TearDown() override {
        // Nothing the user did lands in the program's folder.
        EXPECT_EQ(Nomes(PastaDoPrograma()), FProgramaAntes);
    }

    // The administrator's settings for every user, after the shipped comments.
    static void Sistema(const std::string& chaves) {
        testes::EscreveArquivo(ArquivoDoSistema(), SistemaOriginal + "\n" + chaves);
    }
    static void Usuario(const std::string& chaves) {
        fs::create_directories(PastaDoUsuario());
        testes::EscreveArquivo(ArquivoDoUsuario(), chaves);
    }

    static inline std::string SistemaOriginal;
    std::vector<std::string> FProgramaAntes;
    PastaTemporaria FPasta;
};

// The shipped file holds every key commented: read as it is, it changes
// nothing; uncommented, it gives exactly the program's defaults.
TEST_F(Instalado, ArquivoDoSistemaTrazAsChavesComentadasComOsPadroes) {
    const loja::TConfiguracao padrao;
    std::string descomentado;
    std::istringstream linhas(SistemaOriginal);
    std::vector<std::string> chaves;
    for (std::string linha; std::getline(linhas, linha);) {
        if (linha.size() > 1 && linha[0] == ';' && linha.find('=') != std::string::npos &&
            linha.find(' ') > linha.find('=')) {
            linha.erase(0, 1);
            chaves.push_back(linha.substr(0, linha.find('=')));
        }
        descomentado += linha + "\n";
    }
    EXPECT_EQ(chaves, (std::vector<std::string>{"host", "nome", "tempo_limite", "login", "senha",
                                                "modelo", "caminho", "servidor"}));
    testes::EscreveArquivo(FPasta / "descomentado.ini", descomentado);
    for (const std::string& arquivo : {ArquivoDoSistema().string(), FPasta / "descomentado.ini"}) {
        SCOPED_TRACE(arquivo);
        const auto c = loja::LeConfiguracao(arquivo);
        EXPECT_EQ(c.Host, padrao.Host);
        EXPECT_EQ(c.Nome, padrao.Nome);
        EXPECT_EQ(c.TempoLimite, padrao.TempoLimite);
        EXPECT_EQ(c.Login, padrao.Login);
        EXPECT_EQ(c.Senha, padrao.Senha);
        EXPECT_EQ(c.Modelo, padrao.Modelo);
        EXPECT_EQ(c.Caminho, padrao.Caminho);
        EXPECT_EQ(atualizacao::LeServidorAtualizacao(std::vector<fs::path>{arquivo}),
                  atualizacao::ServidorAtualizacaoPadrao);
    }
}

// `cargabal exportar` without --ini: the administrator's database keys, one
// of them overridden by the user's file; --ini still names one file alone.
TEST_F(Instalado, ExportarUsaOArquivoDoSistemaEOUsuarioSobrepoeUmaChave) {
    EXIGE_POSTGRES();
    BancoTeste banco;
    banco.Sql("INSERT INTO grupo VALUES (1, 'FRIOS');"
              "INSERT INTO produto VALUES (1, 'QUEIJO', 39.9, 30, 1, 'KG', NULL, 0);");
    const std::string destino = FPasta / "destino";
    fs::create_directory(destino);
    Sistema("[bd]\nhost=" + BancoTeste::Host() + "\nnome=nao_existe_db\n[dadosbanco]\nlogin=" +
            BancoTeste::Usuario() + "\n[cargabalanca]\nmodelo=Toledo\n");

    auto r = Cargabal({"exportar", "--destino", destino});
    EXPECT_EQ(r.Saida, 1) << r.Err;
    EXPECT_THAT(r.Err, HasSubstr("nao_existe_db")) << "the system's key is read";

    Usuario("[BD]\nnome=" + banco.Nome() + "\n[cargabalanca]\ncaminho=" + destino + "\n");
    const std::string usuario = LeArquivo(ArquivoDoUsuario());
    r = Cargabal({"exportar"});
    ASSERT_EQ(r.Saida, 0) << r.Err;
    EXPECT_EQ(r.Out, destino + "/TXITENS.TXT\n"); // make from the system, folder from the user
    EXPECT_THAT(LeArquivo(destino + "/TXITENS.TXT"), HasSubstr("QUEIJO"));
    EXPECT_EQ(LeArquivo(ArquivoDoUsuario()), usuario); // exportar never writes

    // One file named: neither the user's nor the system's keys apply.
    testes::EscreveArquivo(FPasta / "so.ini", "[bd]\nhost=" + BancoTeste::Host() +
                                                  "\nnome=outro_db\n[dadosbanco]\nlogin=" +
                                                  BancoTeste::Usuario() + "\n");
    r = Cargabal({"exportar", "--ini", FPasta / "so.ini", "--destino", destino});
    EXPECT_EQ(r.Saida, 1);
    EXPECT_THAT(r.Err, HasSubstr("outro_db"));
}

#if ORBITRA_COM_JANELA
// The first export creates the user's file; no settings error follows the
// export's own message, and the next start restores the choices from it.
TEST_F(Instalado, ExportarPelaJanelaGravaOArquivoDoUsuario) {
    EXIGE_POSTGRES();
    BancoTeste banco;
    banco.Sql("INSERT INTO grupo VALUES (1, 'FRIOS');"
              "INSERT INTO produto VALUES (1, 'QUEIJO', 39.9, 30, 1, 'KG', NULL, 0);");
    Sistema(banco.Ini());
    const std::string destino = FPasta / "destino";
    fs::create_directory(destino);

    EXPECT_EQ(ExportaPelaJanela(destino), std::vector<std::string>{"Arquivo gerado com sucesso!"});
    EXPECT_TRUE(fs::exists(destino + "/CADTXT.TXT"));
    EXPECT_EQ(LeArquivo(ArquivoDoUsuario()),
              "[cargabalanca]\nmodelo=Filizola\ncaminho=" + destino + "\n");
    EXPECT_EQ(LeArquivo(ArquivoDoSistema()), SistemaOriginal + "\n" + banco.Ini());
    EXPECT_EQ(loja::LeConfiguracao(loja::ArquivosConfiguracao()).Caminho, destino);
    EXPECT_EQ(loja::LeConfiguracao(loja::ArquivosConfiguracao()).Nome, banco.Nome());
}

// A user's folder that cannot be written: the message says so in Portuguese
// although the process runs in a locale where the C library speaks English.
TEST_F(Instalado, GravacaoNegadaDizOMotivoEmPortugues) {
    EXIGE_POSTGRES();
    BancoTeste banco;
    banco.Sql("INSERT INTO grupo VALUES (1, 'FRIOS');"
              "INSERT INTO produto VALUES (1, 'QUEIJO', 39.9, 30, 1, 'KG', NULL, 0);");
    Sistema(banco.Ini());
    const std::string destino = FPasta / "destino";
    fs::create_directory(destino);
    fs::create_directories(PastaDoUsuario());
    fs::permissions(PastaDoUsuario(), fs::perms::owner_read | fs::perms::owner_exec);

    const auto mensagens = ExportaPelaJanela(destino);
    fs::permissions(PastaDoUsuario(), fs::perms::owner_all);
    ASSERT_EQ(mensagens.size(), 2u);
    EXPECT_EQ(mensagens[0], "Arquivo gerado com sucesso!");
    EXPECT_EQ(mensagens[1], "Não foi possível gravar o arquivo de configuração \"" +
                                ArquivoDoUsuario().string() + "\": permissão negada");
    EXPECT_EQ(Nomes(PastaDoUsuario()), std::vector<std::string>{});
}
#endif

// The update command downloads, retires, unpacks and launches in the user's
// data folder; the service address comes from the settings files, the
// user's over the system's.
TEST_F(Instalado, AtualizadorNaPastaDeDadosDoUsuario) {
    PastaTemporaria raiz;
    testes::ServidorTeste servidor(raiz.Caminho() / "servidor");
    PastaTemporaria modelos;
    for (const auto& [nome, versao] : {std::pair{"v3.exe", "3.0.0.1"}, {"v4.exe", "4.2.0.0"}}) {
        testes::CriaExecutavel(
            modelos / nome,
            testes::Recurso("VANDREL Sistemas", atualizacao::ProdutoAtualizador, versao));
    }
    testes::EscreveArquivo(servidor.Raiz() / "versoes/OrbitraAtualizacao.json",
                           R"({"projeto":"OrbitraAtualizacao","versao":4,"url":")" +
                               servidor.Url("/arquivos/atualizador.zip") +
                               R"(","nomeexe":"Atualizador.exe"})");
    testes::CriaZip(servidor.Raiz() / "arquivos/atualizador.zip",
                    {{"Atualizador.exe", LeArquivo(modelos / "v4.exe")}});
    Sistema("[atualizacao]\nservidor=http://127.0.0.1:9\n");
    Usuario("[atualizacao]\nservidor=" + servidor.Url() + "\n");
    fs::create_directories(PastaDeDados());
    testes::EscreveArquivo(PastaDeDados() / "Atualizador.exe", LeArquivo(modelos / "v3.exe"));

    const atualizacao::TPastaDoAtualizador pasta;
    EXPECT_EQ(pasta.PastaPrograma(), PastaDeDados());
    testes::TFilaUI fila;
    testes::TShellGravado shell;
    atualizacao::TAtualizacaoAPI api({pasta, fila, shell, nullptr});
    api.VerificarAtualizacao();
    ASSERT_TRUE(fila.Processa([&] { return !shell.Abertos.empty() || !shell.Avisos.empty(); }));
    EXPECT_EQ(shell.Avisos, std::vector<std::string>{});
    EXPECT_EQ(shell.Abertos, std::vector<fs::path>{PastaDeDados() / "Atualizador.exe"});
    EXPECT_EQ(
        Nomes(PastaDeDados()),
        (std::vector<std::string>{"Atualizador.exe", "Atualizador.exe_OrbitraAtualizacao_3"}));
    EXPECT_EQ(LeArquivo(PastaDeDados() / "Atualizador.exe"), LeArquivo(modelos / "v4.exe"));
    EXPECT_THAT(servidor.Registro(), HasSubstr("GET /arquivos/atualizador.zip"));
}

// A copy in a folder the user owns keeps everything beside itself, as before:
// the user's XDG folders are never touched.
class Portatil : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(::access(PastaDoPrograma().c_str(), W_OK), 0)
            << PastaDoPrograma() << " não é gravável: rode por verifica-usuario.sh";
        ASSERT_FALSE(fs::exists(ArquivoSistemaInstalado()))
            << "a cópia portátil não deve estar numa instalação";
        RemoveTudo(Home() / ".config");
        RemoveTudo(Home() / ".local");
        fs::remove(Ini());
    }
    void TearDown() override {
        EXPECT_FALSE(fs::exists(Home() / ".config"));
        EXPECT_FALSE(fs::exists(Home() / ".local"));
    }
    static fs::path Ini() { return PastaDoPrograma() / "arquivo.ini"; }
    static fs::path ArquivoSistemaInstalado() { return comum::ArquivoSistema(PastaDoPrograma()); }
    PastaTemporaria FPasta;
};

TEST_F(Portatil, ConfiguracaoEAtualizadorAoLadoDoPrograma) {
    const auto locais = comum::LocaisDoProcesso();
    EXPECT_TRUE(locais.Portatil);
    EXPECT_EQ(loja::ArquivosConfiguracao().Leitura, std::vector<std::string>{Ini().string()});
    EXPECT_EQ(loja::ArquivosConfiguracao().Gravacao, Ini().string());
    const atualizacao::TPastaDoAtualizador pasta;
    EXPECT_EQ(pasta.PastaPrograma(), PastaDoPrograma());
    EXPECT_EQ(pasta.ArquivosConfiguracao(), std::vector<fs::path>{Ini()});
}

TEST_F(Portatil, ExportarLeOArquivoAoLadoDoPrograma) {
    EXIGE_POSTGRES();
    BancoTeste banco;
    banco.Sql("INSERT INTO grupo VALUES (1, 'FRIOS');"
              "INSERT INTO produto VALUES (1, 'QUEIJO', 39.9, 30, 1, 'KG', NULL, 0);");
    const std::string destino = FPasta / "destino";
    fs::create_directory(destino);
    testes::EscreveArquivo(Ini(),
                           banco.Ini("[cargabalanca]\nmodelo=Urano\ncaminho=" + destino + "\n"));
    const auto r = Cargabal({"exportar"});
    ASSERT_EQ(r.Saida, 0) << r.Err;
    EXPECT_EQ(r.Out, destino + "/PRODUTOS.TXT\n");
#if ORBITRA_COM_JANELA
    EXPECT_EQ(ExportaPelaJanela(destino), std::vector<std::string>{"Arquivo gerado com sucesso!"});
    EXPECT_THAT(LeArquivo(Ini()), HasSubstr("[cargabalanca]\nmodelo=Urano\ncaminho=" + destino));
    EXPECT_THAT(LeArquivo(Ini()), HasSubstr("nome=" + banco.Nome()));
#endif
    fs::remove(Ini());
}

} // namespace
