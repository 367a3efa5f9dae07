// Splitting a load file's bytes into lines: what a good file gives, and one
// clear problem a line for every way a file can be damaged.
#include "cargabal/LeituraLinhas.hpp"

#include "cargabal/ArquivoCarga.hpp"

#include <gtest/gtest.h>

namespace {

using cargabal::DivideLinhas;
using cargabal::RegrasLinhas;

// Every problem as its text, so a whole case compares with one equality.
std::vector<std::string> Textos(const cargabal::LinhasLidas& r) {
    std::vector<std::string> t;
    for (const auto& d : r.Problemas) {
        t.push_back(d.Texto());
    }
    return t;
}

TEST(LeituraLinhas, ArquivoBomDaLinhasDecodificadas) {
    // Bytes are read as Windows-1252 into UTF-16, split at CR LF with the CR LF dropped; the high
    // bytes here come out as the characters in the expected texts.
    const auto r = DivideLinhas("F.TXT", "000123P\xC3O\r\n\x80 \x9F\r\n");
    EXPECT_TRUE(r.Problemas.empty());
    ASSERT_EQ(r.Linhas.size(), 2u);
    EXPECT_EQ(r.Linhas[0].Texto, u"000123PÃO");
    EXPECT_EQ(r.Linhas[1].Texto, u"€ Ÿ");
    // Line numbers start at 1.
    EXPECT_EQ(r.Linhas[1].Numero, 2u);
    EXPECT_FALSE(r.Linhas[1].ComProblema);
}

TEST(LeituraLinhas, UmProblemaPorLinhaComLinhaEColuna) {
    struct Caso {
        const char* nome;
        std::string bytes;
        bool urano;
        std::vector<std::string> problemas;
        std::size_t linhas;
    };
    const Caso casos[] = {
        {"vazio", "", false, {"F:1:1: arquivo vazio"}, 0},
        {"binário",
         std::string("AB\r\nC\0D\r\n", 8),
         false,
         {"F:2:2: arquivo binário, não é um arquivo de carga (byte 0x00)"},
         0},
        {"só controles",
         "\x01\x02\x05\x06\x07\x08\x0e\x0f\x11\x12",
         false,
         {"F:1:1: arquivo binário, não é um arquivo de carga (byte 0x01)"},
         0},
        {"LF sem CR",
         "ABC\r\nDEF\nGHI\r\n",
         false,
         {"F:2:4: LF sem CR: cada linha termina em CR LF"},
         3},
        {"truncado",
         "ABC\r\nDE",
         false,
         {"F:2:3: a última linha não termina em CR LF (arquivo truncado?)"},
         2},
        {"CR sem LF", "AB\rC\r\n", false, {"F:1:3: CR sem LF: cada linha termina em CR LF"}, 1},
        {"tabulação e sem CR LF: um só problema",
         "A\tB",
         false,
         {"F:1:2: tabulação (0x09) dentro do registro"},
         1},
        {"byte sem caractere",
         "AB\x81\r\n",
         false,
         {"F:1:3: byte 0x81 sem caractere em Windows-1252"},
         1},
        {"controle fora do Urano",
         "\n\x02"
         "ABCDEFGHIJKLMNOPQRSTUVWXYZ\x03\r\n",
         false,
         {"F:1:1: LF sem CR: cada linha termina em CR LF",
          "F:2:1: caractere de controle 0x02 dentro do registro"},
         2},
        {"molduras Urano",
         "\n\x02"
         "A\x03\r\n\x0b\x02"
         "B\x03\r\n\x10\x02"
         "C\x03\r\n",
         true,
         {},
         3},
        {"LF do Urano só na coluna 1",
         "\n\x02"
         "A\n\x03\r\n",
         true,
         {"F:1:4: LF sem CR: cada linha termina em CR LF"},
         2},
    };
    for (const Caso& c : casos) {
        // With Urano rules a line may start with a control byte then 0x02 and end with 0x03 before
        // CR LF; an LF is accepted there only in column 1.
        const auto r = DivideLinhas("F", c.bytes, RegrasLinhas{c.urano});
        EXPECT_EQ(Textos(r), c.problemas) << c.nome;
        EXPECT_EQ(r.Linhas.size(), c.linhas) << c.nome;
        // In these cases the file counts as unreadable just when it gives no lines: empty, binary
        // or all controls.
        EXPECT_EQ(r.Ilegivel, c.linhas == 0) << c.nome;
    }
}

TEST(LeituraLinhas, LinhaComProblemaFicaMarcada) {
    // A line ending in a bare LF is still returned with its text, only flagged, and its neighbours
    // stay unflagged.
    const auto r = DivideLinhas("F", "OK\r\nRUIM\nOK\r\n");
    ASSERT_EQ(r.Linhas.size(), 3u);
    EXPECT_FALSE(r.Linhas[0].ComProblema);
    EXPECT_TRUE(r.Linhas[1].ComProblema);
    EXPECT_EQ(r.Linhas[1].Texto, u"RUIM");
    EXPECT_FALSE(r.Linhas[2].ComProblema);
}

// Every byte read back and written again is the same byte: reading inverts
// the writer's code page, including the bytes the code page leaves undefined.
TEST(LeituraLinhas, Windows1252IdaEVolta) {
    // Byte 0 is left out, and CR and LF too, since reading would treat them as line ends; every
    // other byte must survive the trip to a character and back.
    for (int b = 1; b < 256; ++b) {
        if (b == '\r' || b == '\n') {
            continue;
        }
        const std::u16string texto(1, cargabal::DeWindows1252(static_cast<unsigned char>(b)));
        EXPECT_EQ(cargabal::LinhasWindows1252({texto}),
                  std::string(1, static_cast<char>(b)) + "\r\n")
            << "byte " << b;
    }
}

TEST(LeituraLinhas, DiagnosticoSemLugarNomeiaSoOArquivo) {
    // With line and column 0 the text names only the file.
    EXPECT_EQ((cargabal::Diagnostico{"/tmp/x", 0, 0, "pasta não encontrada"}).Texto(),
              "/tmp/x: pasta não encontrada");
    EXPECT_EQ((cargabal::Diagnostico{"A.TXT", 3, 14, "m"}).Texto(), "A.TXT:3:14: m");
}

} // namespace
