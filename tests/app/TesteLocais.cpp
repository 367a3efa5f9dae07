// Where the settings and the updater go: beside a writable program, else the
// user's XDG folders over the installation's system file; and the system
// error texts the messages carry.
#include "comum/ErroSistema.hpp"
#include "comum/Locais.hpp"

#include <cerrno>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using comum::DecideLocais;
using comum::TAmbiente;
using Caminhos = std::vector<std::filesystem::path>;

TAmbiente Ambiente(const char* pasta, bool gravavel, const char* home, const char* config = "",
                   const char* dados = "", bool root = false) {
    TAmbiente a;
    a.PastaPrograma = pasta;
    a.PastaProgramaGravavel = gravavel;
    a.Root = root;
    a.Home = home;
    a.XdgConfigHome = config;
    a.XdgDataHome = dados;
    return a;
}

TEST(Locais, PastaGravavelGuardaTudoAoLadoDoPrograma) {
    // Installed-looking or not, a folder the user can write is a portable copy
    // (a folder the store's users were given write access to keeps working).
    for (const char* pasta : {"/home/ana/orbitra", "/usr/lib/orbitra-cargabal"}) {
        SCOPED_TRACE(pasta);
        const auto l =
            DecideLocais(Ambiente(pasta, true, "/home/ana", "/home/ana/cfg", "/home/ana/dados"));
        EXPECT_TRUE(l.Portatil);
        EXPECT_EQ(l.ArquivosLeitura, Caminhos{std::string(pasta) + "/arquivo.ini"});
        EXPECT_EQ(l.ArquivoGravacao, std::string(pasta) + "/arquivo.ini");
        EXPECT_EQ(l.PastaAtualizador, pasta);
    }
    // Root in a build folder or a portable copy: beside the program, as for anyone.
    const auto l = DecideLocais(Ambiente("/work/build/app", true, "/root", "", "", true));
    EXPECT_TRUE(l.Portatil);
    EXPECT_EQ(l.ArquivoGravacao, "/work/build/app/arquivo.ini");
}

TEST(Locais, InstaladoUsaAsPastasDoUsuarioEOArquivoDoSistema) {
    struct Caso {
        const char* Descricao;
        TAmbiente Ambiente;
        const char* Usuario; // user's file, empty for none
        const char* Sistema; // system file, empty for none
        const char* Dados;   // updater's folder
    };
    const Caso casos[] = {
        {"padrões XDG, prefixo /usr", Ambiente("/usr/lib/orbitra-cargabal", false, "/home/ana"),
         "/home/ana/.config/orbitra-cargabal/arquivo.ini", "/etc/orbitra-cargabal/arquivo.ini",
         "/home/ana/.local/share/orbitra-cargabal"},
        {"variáveis XDG, prefixo /usr/local",
         Ambiente("/usr/local/lib/orbitra-cargabal", false, "/home/ana", "/x/cfg", "/x/dados"),
         "/x/cfg/orbitra-cargabal/arquivo.ini", "/usr/local/etc/orbitra-cargabal/arquivo.ini",
         "/x/dados/orbitra-cargabal"},
        {"variáveis XDG relativas são ignoradas, prefixo /opt",
         Ambiente("/opt/orbitra/lib/orbitra-cargabal/", false, "/home/ana", "cfg", "dados"),
         "/home/ana/.config/orbitra-cargabal/arquivo.ini",
         "/opt/orbitra/etc/orbitra-cargabal/arquivo.ini",
         "/home/ana/.local/share/orbitra-cargabal"},
        {"pasta somente leitura fora de uma instalação: sem arquivo do sistema",
         Ambiente("/mnt/rede/orbitra", false, "/home/ana"),
         "/home/ana/.config/orbitra-cargabal/arquivo.ini", "",
         "/home/ana/.local/share/orbitra-cargabal"},
        {"sem pasta pessoal, com XDG_DATA_HOME",
         Ambiente("/usr/lib/orbitra-cargabal", false, "", "", "/x/dados"), "",
         "/etc/orbitra-cargabal/arquivo.ini", "/x/dados/orbitra-cargabal"},
        {"root numa instalação: a pasta é gravável, mas vale o arquivo do sistema",
         Ambiente("/usr/lib/orbitra-cargabal", true, "/root", "", "", true),
         "/root/.config/orbitra-cargabal/arquivo.ini", "/etc/orbitra-cargabal/arquivo.ini",
         "/root/.local/share/orbitra-cargabal"},
        {"sem pasta pessoal nem XDG", Ambiente("/usr/lib/orbitra-cargabal", false, ""), "",
         "/etc/orbitra-cargabal/arquivo.ini", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.Descricao);
        const auto l = DecideLocais(c.Ambiente);
        EXPECT_FALSE(l.Portatil);
        Caminhos leitura;
        for (const char* arquivo : {c.Usuario, c.Sistema}) {
            if (*arquivo != '\0') {
                leitura.emplace_back(arquivo);
            }
        }
        EXPECT_EQ(l.ArquivosLeitura, leitura);
        EXPECT_EQ(l.ArquivoGravacao, c.Usuario);
        EXPECT_EQ(l.PastaAtualizador, c.Dados);
    }
}

TEST(Locais, ArquivoDoSistemaSoParaAPastaDeUmaInstalacao) {
    EXPECT_EQ(comum::ArquivoSistema("/usr/lib/orbitra-cargabal"),
              "/etc/orbitra-cargabal/arquivo.ini");
    EXPECT_EQ(comum::ArquivoSistema("/usr/lib/../lib/orbitra-cargabal"),
              "/etc/orbitra-cargabal/arquivo.ini");
    EXPECT_EQ(comum::ArquivoSistema("/tmp/p/lib/orbitra-cargabal"),
              "/tmp/p/etc/orbitra-cargabal/arquivo.ini");
    for (const char* outra : {"/usr/lib/outro", "/usr/bin", "/usr/orbitra-cargabal",
                              "lib/orbitra-cargabal", "/work/build/app"}) {
        EXPECT_EQ(comum::ArquivoSistema(outra), "") << outra;
    }
}

// The texts never come from the C library, whose language follows the locale.
TEST(ErroSistema, TextosEmPortugues) {
    EXPECT_EQ(comum::DescricaoErroSistema(EACCES), "permissão negada");
    EXPECT_EQ(comum::DescricaoErroSistema(ENOENT), "arquivo ou diretório inexistente");
    EXPECT_EQ(comum::DescricaoErroSistema(ENOSPC), "não há espaço livre no disco");
    // A value without a text of its own still says nothing in English.
    EXPECT_EQ(comum::DescricaoErroSistema(ENOMEDIUM),
              "erro do sistema " + std::to_string(ENOMEDIUM) + " (ENOMEDIUM)");
    EXPECT_EQ(comum::DescricaoErroSistema(99999), "erro do sistema 99999");
}

} // namespace
