// Opening the updater through xdg-open: what its status means, and a
// desktop without it.
#include "atualizacao/AbreArquivo.hpp"

#include "XdgOpenFalso.hpp"

#include <gtest/gtest.h>

using namespace atualizacao;
using TSituacao = TAbertura::TSituacao;

namespace {

TEST(AbreArquivo, TheStatusOfXdgOpenSaysWhetherAProgramTookTheFile) {
    const std::pair<int, const char*> casos[] = {
        {0, ""},
        {3, "nenhum programa da área de trabalho abre este tipo de arquivo"},
        {4, "o programa da área de trabalho não conseguiu abri-lo"},
    };
    for (const auto& [saida, motivo] : casos) {
        testes::XdgOpenFalso xdg(saida);
        const auto r = AbreComXdgOpen("/pasta/Atualizador.exe");
        EXPECT_EQ(r.Situacao, saida == 0 ? TSituacao::Aberto : TSituacao::Falhou) << saida;
        EXPECT_EQ(r.Motivo, motivo);
        EXPECT_EQ(xdg.Abertos(), "/pasta/Atualizador.exe\n");
    }
}

// Some desktops run the program in the foreground of xdg-open: still running
// after the wait counts as opened.
TEST(AbreArquivo, AHandlerStillRunningCountsAsOpened) {
    testes::XdgOpenFalso xdg(5, "exec >/dev/null 2>&1 </dev/null; sleep 2");
    const auto r = AbreComXdgOpen("/pasta/Atualizador.exe", std::chrono::milliseconds(100));
    EXPECT_EQ(r.Situacao, TSituacao::Aberto);
    EXPECT_EQ(r.Motivo, "");
}

TEST(AbreArquivo, WithoutXdgOpenTheCallerIsTold) {
    testes::XdgOpenFalso xdg(0);
    const char* path = std::getenv("PATH");
    const std::string anterior = path;
    ::setenv("PATH", (xdg.Pasta() / "vazia").c_str(), 1);
    const auto r = AbreComXdgOpen("/pasta/Atualizador.exe");
    ::setenv("PATH", anterior.c_str(), 1);
    EXPECT_EQ(r.Situacao, TSituacao::SemXdgOpen);
    EXPECT_NE(r.Motivo.find("xdg-open"), std::string::npos) << r.Motivo;
    EXPECT_EQ(xdg.Abertos(), "");
}

} // namespace
