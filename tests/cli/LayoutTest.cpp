// `cargabal layout` end to end: the JSON an integrator reads, the tables a
// person reads, and bad usage.
#include "comum/Processo.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

using testes::Executa;

// A set ORBITRA_CARGABAL wins over the path built in as CARGABAL_EXE, even when it is empty.
std::string Exe() {
    const char* outro = std::getenv("ORBITRA_CARGABAL");
    return outro != nullptr ? outro : CARGABAL_EXE;
}

testes::ResultadoProcesso Layout(std::vector<std::string> args) {
    // The program and the `layout` command go in front of the given arguments, in that order.
    args.insert(args.begin(), {Exe(), "layout"});
    return Executa(args);
}

TEST(CliLayout, JsonDoMGV6) {
    // The model is named in lower case; the JSON reports it under its canonical spelling.
    const auto r = Layout({"modtoledomgv6", "--formato", "json"});
    ASSERT_EQ(r.Saida, 0) << r.Err;
    const auto j = nlohmann::json::parse(r.Out);
    EXPECT_EQ(j["modelo"], "modToledoMGV6");
    const auto& item = j["arquivos"][0];
    EXPECT_EQ(item["arquivo"], "ITENSMGV.TXT");
    const auto& registro = item["registros"][0];
    EXPECT_EQ(registro["registro"], "item");
    EXPECT_EQ(registro["tamanho"], 150);
    EXPECT_EQ(registro["variavel"], false);
    // Columns count from 1. Each field gives its width, its alignment, its padding character and
    // the product member it comes from.
    EXPECT_EQ(registro["campos"][0],
              nlohmann::json::parse(R"({"campo": "Setor.Codigo", "inicio": 1, "largura": 2,
                 "alinhamento": "direita", "preenchimento": "0", "origem": "Setor.Codigo"})"));
    EXPECT_EQ(registro["campos"][3]["campo"], "ValorVenda");
    // Money fields also report their count of decimal places.
    EXPECT_EQ(registro["campos"][3]["decimais"], 2);
    EXPECT_EQ(j["arquivos"].back()["arquivo"], "TXTECLAS.TXT");
}

// Every model, both forms; in JSON every fixed-length record is covered by
// its fields from column 1 to its length.
TEST(CliLayout, TodosOsModelosNasDuasFormas) {
    const auto modelos = Executa({Exe(), "modelos"});
    ASSERT_EQ(modelos.Saida, 0);
    std::vector<std::string> nomes;
    // Each line is taken as the name, a tab and a description. The next line starts after the
    // following '\n', so every line, the last one included, must end in a newline.
    for (std::size_t i = 0; i < modelos.Out.size();) {
        const std::size_t tab = modelos.Out.find('\t', i);
        nomes.push_back(modelos.Out.substr(i, tab - i));
        i = modelos.Out.find('\n', tab) + 1;
    }
    ASSERT_EQ(nomes.size(), 11u);
    for (const std::string& nome : nomes) {
        const auto json = Layout({nome, "--formato", "json"});
        ASSERT_EQ(json.Saida, 0) << nome << ": " << json.Err;
        const auto j = nlohmann::json::parse(json.Out);
        ASSERT_FALSE(j["arquivos"].empty()) << nome;
        for (const auto& arquivo : j["arquivos"]) {
            for (const auto& registro : arquivo["registros"]) {
                int coluna = 1;
                for (const auto& campo : registro["campos"]) {
                    // Fields must be contiguous. For example, a field at column 1 of width 2 makes
                    // the next one start at column 3.
                    EXPECT_EQ(campo["inicio"], coluna) << nome << " " << registro["registro"];
                    coluna += campo["largura"].get<int>();
                }
                // After the last field `coluna` is one past the record's end. For a 150-character
                // record the widths must therefore sum to exactly 150.
                EXPECT_EQ(coluna - 1, registro["tamanho"]) << nome << " " << registro["registro"];
            }
        }
        const auto texto = Layout({nome});
        ASSERT_EQ(texto.Saida, 0) << nome << ": " << texto.Err;
        for (const auto& arquivo : j["arquivos"]) {
            // The text form prints each file name on a line of its own.
            EXPECT_NE(texto.Out.find("\n" + arquivo["arquivo"].get<std::string>() + "\n"),
                      std::string::npos)
                << nome;
        }
    }
}

// One line per field, its columns under the header's.
TEST(CliLayout, TextoAlinhado) {
    const auto r = Layout({"modRamuza", "--formato", "texto"});
    ASSERT_EQ(r.Saida, 0) << r.Err;
    EXPECT_NE(r.Out.find("RAMUZA_ORIGINAL.TXT\n  registro item: 192 caracteres\n"),
              std::string::npos)
        << r.Out;
    auto linhaCom = [&](const std::string& trecho) {
        const std::size_t p = r.Out.find(trecho);
        // The line around the first match. When there is no newline before it, `rfind` gives npos,
        // and npos + 1 wraps to 0, the start of the text.
        const std::size_t inicio = r.Out.rfind('\n', p) + 1;
        return r.Out.substr(inicio, r.Out.find('\n', p) - inicio);
    };
    const std::string cabecalho = linhaCom("início");
    const std::string ultimo = linhaCom("constante \"####\"");
    // The last Ramuza field starts at column 189 with width 4. 189 + 4 − 1 = 192, the record
    // length given in the heading.
    EXPECT_TRUE(ultimo.starts_with("    189     4        esquerda     \" \"")) << ultimo;
    // The offsets are in bytes. The header's "início" holds a two-byte "í", so every header column
    // after it sits one byte further right than the same column in a field line.
    EXPECT_EQ(ultimo.find("Reservado"), cabecalho.find("campo") - 1); // "í" takes two bytes
    EXPECT_EQ(ultimo.find("constante"), cabecalho.find("origem") - 1);
}

TEST(CliLayout, UsoInvalido) {
    const std::vector<std::vector<std::string>> casos = {
        {},
        {"modNenhum"},
        {"modFilizola", "--formato"},
        {"modFilizola", "--formato", "xml"},
        {"modFilizola", "modUrano"},
        {"modFilizola", "--outra"},
    };
    // Every bad usage exits with 2, writes nothing to standard output, and points to the help
    // command.
    for (const auto& args : casos) {
        const auto r = Layout(args);
        EXPECT_EQ(r.Saida, 2) << testing::PrintToString(args);
        EXPECT_TRUE(r.Out.empty()) << testing::PrintToString(args);
        EXPECT_NE(r.Err.find("cargabal layout --help"), std::string::npos)
            << testing::PrintToString(args);
    }
    // Help is a success: it exits with 0 and goes to standard output.
    const auto ajuda = Layout({"--help"});
    EXPECT_EQ(ajuda.Saida, 0);
    EXPECT_NE(ajuda.Out.find("Uso: cargabal layout MODELO"), std::string::npos);
}

} // namespace
