// "arquivo.ini": defaults, reading without creating, and saving the two keys
// of "cargabalanca" without disturbing anything else.
#include "app/Configuracao.hpp"
#include "comum/PastaTemporaria.hpp"

#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using loja::GravaConfiguracaoCarga;
using loja::LeConfiguracao;
using testes::LeArquivo;
using testes::PastaTemporaria;

TEST(Configuracao, SemArquivoValemOsPadroesEOArquivoNaoECriado) {
    PastaTemporaria pasta;
    const auto c = LeConfiguracao(pasta / "arquivo.ini");
    EXPECT_EQ(c.Host, "127.0.0.1");
    EXPECT_EQ(c.Nome, "orbitra");
    EXPECT_EQ(c.Login, "postgres");
    EXPECT_EQ(c.Senha, "K82PUDWEXN47");
    EXPECT_EQ(c.Modelo, "Filizola");
    EXPECT_EQ(c.Caminho, "");
    EXPECT_FALSE(std::filesystem::exists(pasta / "arquivo.ini"));
}

TEST(Configuracao, LeSecoesEChavesSemDistinguirCaixaEmUtf8) {
    PastaTemporaria pasta;
    testes::EscreveArquivo(pasta / "arquivo.ini",
                           "; loja 12\r\n[BD]\r\nHost = 10.0.0.5\r\n[DadosBanco]\r\nLOGIN=caixa\r\n"
                           "[cargabalanca]\r\nmodelo=toledo\r\ncaminho=/srv/Balança Açougue\r\n");
    const auto c = LeConfiguracao(pasta / "arquivo.ini");
    EXPECT_EQ(c.Host, "10.0.0.5");
    EXPECT_EQ(c.Login, "caixa");
    EXPECT_EQ(c.Nome, "orbitra");       // missing key: default
    EXPECT_EQ(c.Senha, "K82PUDWEXN47"); // missing key: default
    EXPECT_EQ(c.Modelo, "toledo");
    EXPECT_EQ(c.Caminho, "/srv/Balança Açougue");
}

TEST(Configuracao, TempoLimiteEmSegundosOuOPadrao) {
    struct Caso {
        const char* Linha;
        int Segundos;
    };
    const Caso casos[] = {{"", 60},
                          {"tempo_limite=5\r\n", 5},
                          {"tempo_limite= 7 \r\n", 7},
                          {"tempo_limite=0\r\n", 0},
                          {"tempo_limite=-1\r\n", 60},
                          {"tempo_limite=10s\r\n", 60},
                          {"tempo_limite=\r\n", 60},
                          {"tempo_limite=99999999999\r\n", 60}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.Linha);
        PastaTemporaria pasta;
        testes::EscreveArquivo(pasta / "arquivo.ini", std::string("[bd]\r\n") + c.Linha);
        EXPECT_EQ(LeConfiguracao(pasta / "arquivo.ini").TempoLimite, c.Segundos);
    }
}

TEST(Configuracao, GravarMantemOutrasSecoesChavesEComentarios) {
    PastaTemporaria pasta;
    const std::string ini = pasta / "arquivo.ini";
    testes::EscreveArquivo(ini, "; configuração da loja\n[bd]\nhost=10.0.0.5\n"
                                "; senha trocada em 2024\n[dadosbanco]\nsenha=segredo\n"
                                "[cargabalanca]\nmodelo=Toledo\ncaminho=/antigo\nextra=1\n"
                                "[atualizacao]\nservidor=http://x:8084\n");
    GravaConfiguracaoCarga(ini, "Urano", "/novo/pasta ç");
    const std::string texto = LeArquivo(ini);
    EXPECT_THAT(texto, ::testing::HasSubstr("; configuração da loja"));
    EXPECT_THAT(texto, ::testing::HasSubstr("; senha trocada em 2024"));
    EXPECT_THAT(texto, ::testing::HasSubstr("servidor=http://x:8084"));
    EXPECT_THAT(texto, ::testing::HasSubstr("extra=1"));
    const auto c = LeConfiguracao(ini);
    EXPECT_EQ(c.Host, "10.0.0.5");
    EXPECT_EQ(c.Senha, "segredo");
    EXPECT_EQ(c.Modelo, "Urano");
    EXPECT_EQ(c.Caminho, "/novo/pasta ç");
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(pasta.Caminho()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(Configuracao, GravarCriaOArquivoComAsDuasChaves) {
    PastaTemporaria pasta;
    const std::string ini = pasta / "arquivo.ini";
    GravaConfiguracaoCarga(ini, "", "");
    EXPECT_EQ(LeArquivo(ini), "[cargabalanca]\nmodelo=\ncaminho=\n");
}

// The user's file over the system's, key by key; the defaults after both.
TEST(Configuracao, ArquivoDoUsuarioSobrepoeODoSistemaChavePorChave) {
    PastaTemporaria pasta;
    const std::string usuario = pasta / "usuario.ini";
    const std::string sistema = pasta / "sistema.ini";
    testes::EscreveArquivo(sistema, "[bd]\nhost=10.0.0.5\nnome=loja\n[dadosbanco]\nlogin=caixa\n"
                                    "[cargabalanca]\nmodelo=Urano\n");
    testes::EscreveArquivo(usuario, "[BD]\nNome=filial\n[cargabalanca]\ncaminho=\n");
    const loja::TArquivosConfiguracao arquivos{{usuario, sistema}, usuario};
    const auto c = LeConfiguracao(arquivos);
    EXPECT_EQ(c.Host, "10.0.0.5");      // system
    EXPECT_EQ(c.Nome, "filial");        // user over system
    EXPECT_EQ(c.Login, "caixa");        // system
    EXPECT_EQ(c.Senha, "K82PUDWEXN47"); // neither: default
    EXPECT_EQ(c.Modelo, "Urano");
    EXPECT_EQ(c.Caminho, ""); // present and empty in the user's file: that value

    // Without the user's file the system's alone applies; without both, the defaults.
    std::filesystem::remove(usuario);
    EXPECT_EQ(LeConfiguracao(arquivos).Nome, "loja");
    std::filesystem::remove(sistema);
    EXPECT_EQ(LeConfiguracao(arquivos).Nome, "orbitra");
    EXPECT_FALSE(std::filesystem::exists(usuario));
}

// Installed, the first export creates the user's folder (private, as for any
// folder made on the user's behalf) and file, and never touches the system's.
TEST(Configuracao, GravarCriaAPastaDoUsuario) {
    PastaTemporaria pasta;
    const std::string usuario = pasta / "config/orbitra-cargabal/arquivo.ini";
    GravaConfiguracaoCarga(usuario, "Toledo", "/srv/balança");
    EXPECT_EQ(LeArquivo(usuario), "[cargabalanca]\nmodelo=Toledo\ncaminho=/srv/balança\n");
    for (const char* criada : {"config", "config/orbitra-cargabal"}) {
        EXPECT_EQ(std::filesystem::status(pasta / criada).permissions() &
                      std::filesystem::perms::all,
                  std::filesystem::perms::owner_all)
            << criada;
    }
}

// A file an administrator made private (it may hold the password) stays
// private after an export rewrites it.
TEST(Configuracao, GravarMantemAsPermissoesDoArquivo) {
    PastaTemporaria pasta;
    const std::string ini = pasta / "arquivo.ini";
    testes::EscreveArquivo(ini, "[dadosbanco]\nsenha=segredo\n");
    std::filesystem::permissions(ini, std::filesystem::perms::owner_read |
                                          std::filesystem::perms::owner_write);
    GravaConfiguracaoCarga(ini, "Filizola", "/x");
    EXPECT_EQ(std::filesystem::status(ini).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(LeConfiguracao(ini).Senha, "segredo");
}

// The messages name the file and give the reason in Portuguese, whatever the
// locale (the tests run in C.UTF-8, where the C library speaks English).
TEST(Configuracao, FalhasNomeiamOArquivoEOMotivoEmPortugues) {
    PastaTemporaria pasta;
    testes::EscreveArquivo(pasta / "arquivo", "");
    const std::string dentroDeArquivo = pasta / "arquivo/orbitra-cargabal/arquivo.ini";
    EXPECT_THAT([&] { GravaConfiguracaoCarga(dentroDeArquivo, "Filizola", "/x"); },
                ::testing::ThrowsMessage<std::runtime_error>(
                    ::testing::StrEq("Não foi possível gravar o arquivo de configuração \"" +
                                     dentroDeArquivo + "\": não é um diretório")));

    std::filesystem::create_directory(pasta / "pasta.ini");
    const std::string sistema = pasta / "pasta.ini";
    const loja::TArquivosConfiguracao arquivos{{pasta / "usuario.ini", sistema},
                                               pasta / "usuario.ini"};
    EXPECT_THAT(
        [&] { LeConfiguracao(arquivos); },
        ::testing::ThrowsMessage<std::runtime_error>(::testing::StrEq(
            "Não foi possível ler o arquivo de configuração \"" + sistema + "\": é um diretório")));
    // Nothing is saved over a file that could not be read.
    EXPECT_THROW(GravaConfiguracaoCarga(sistema, "Filizola", "/x"), std::runtime_error);
    EXPECT_TRUE(std::filesystem::is_directory(sistema));

    EXPECT_THAT([&] { GravaConfiguracaoCarga("", "Filizola", "/x"); },
                ::testing::ThrowsMessage<std::runtime_error>(::testing::HasSubstr("HOME")));
}

} // namespace
