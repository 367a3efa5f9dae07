// `cargabal ler`, `verificar` and `comparar` end to end, on loads that
// `cargabal gerar` wrote into real folders, clean and damaged.
#include "comum/PastaTemporaria.hpp"
#include "comum/Processo.hpp"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;
using testes::Executa;
using testes::PastaTemporaria;

// A store's products: auxiliary records shared and cited by their codes.
const std::string Produtos = R"([
  {"Codigo": 123, "Descricao": "QUEIJO PRATO", "ValorVenda": "39.90", "Validade": 30,
   "Setor": {"Codigo": 1, "Descricao": "FRIOS"}, "CodigoTara": 2,
   "Tara": {"Codigo": 2, "Valor": "0.015", "Descricao": "POTE"},
   "Nutricional": {"Codigo": 7, "Descricao": "QUEIJO", "Qtd": 30, "Carboidrato": "1.2",
                   "Proteina": "7.5", "Sodio": "0.45"},
   "InformacaoExtra": {"Receita": "LEITE, SAL E FERMENTO"}, "Teclado": {"Tecla": 5},
   "CodigoFornecedor": 3, "Fornecedor": {"Codigo": 3, "Descricao1": "LATICINIO BOM"}},
  {"Codigo": 7, "Descricao": "PÃO FRANCÊS", "ValorVenda": "0.50", "Tipo": "tpvUnidade",
   "Setor": {"Codigo": 2, "Descricao": "PADARIA"}},
  {"Codigo": 124, "Descricao": "PRESUNTO", "ValorVenda": "29.90", "Validade": 20,
   "Setor": {"Codigo": 1, "Descricao": "FRIOS"}, "CodigoTara": 2,
   "Tara": {"Codigo": 2, "Valor": "0.015", "Descricao": "POTE"},
   "Nutricional": {"Codigo": 8, "Descricao": "PRESUNTO", "Qtd": 30, "Proteina": "5.1"},
   "Teclado": {"Tecla": 6}}
])";

// The eleven model names that CargaLimpaDeCadaModelo goes through one by one.
const char* const Modelos[] = {"modFilizola",       "modToledo",       "modUrano",
                               "modUranoS",         "modToledoMGV5",   "modToledoMGV6",
                               "modToledoMGV7",     "modUranoURF32",   "modRamuza",
                               "modToledoMGV5Ver1", "modTriunfoRdc429"};

std::string Exe() {
    return CARGABAL_EXE;
}

// Puts the executable in front of the arguments. `entrada` becomes standard input and is empty by
// default.
testes::ResultadoProcesso Cargabal(std::vector<std::string> args, const std::string& entrada = "") {
    args.insert(args.begin(), Exe());
    return Executa(args, entrada);
}

// Writes the products with a comma for decimals and a dot for thousands. The ASSERT inside this
// void helper only returns from the helper, so the calling test goes on after a failed generation.
void Gera(const std::string& modelo, const fs::path& pasta, const std::string& json = Produtos) {
    const auto r = Cargabal({"gerar", "--modelo", modelo, "--produtos", "-", "--destino",
                             pasta.string(), "--decimal", ",", "--milhar", "."},
                            json);
    ASSERT_EQ(r.Saida, 0) << r.Err;
}

// Maps each file name in the folder, not recursively, to its bytes. Two maps are equal only when
// both the set of names and every content match.
std::map<std::string, std::string> Conteudo(const fs::path& pasta) {
    std::map<std::string, std::string> r;
    for (const auto& e : fs::directory_iterator(pasta)) {
        r[e.path().filename().string()] = testes::LeArquivo(e.path());
    }
    return r;
}

// Verifica and Le pass the same separators that Gera writes with.
testes::ResultadoProcesso Verifica(const std::string& modelo, const fs::path& pasta) {
    return Cargabal({"verificar", "--modelo", modelo, "--origem", pasta.string(), "--decimal", ",",
                     "--milhar", "."});
}

testes::ResultadoProcesso Le(const std::string& modelo, const fs::path& pasta) {
    return Cargabal(
        {"ler", "--modelo", modelo, "--origem", pasta.string(), "--decimal", ",", "--milhar", "."});
}

// Every model: a clean load checks silent, and gerar of what ler prints
// writes the same files.
TEST(CliLeitura, CargaLimpaDeCadaModelo) {
    // For each model: a clean load must verify with exit 0 and print nothing, and what `ler`
    // prints is fed back to `gerar` to check the round trip.
    for (const char* modelo : Modelos) {
        // Two fresh folders for each model, so files of one model never mix with another's.
        PastaTemporaria original, releitura;
        Gera(modelo, original.Caminho());
        const auto v = Verifica(modelo, original.Caminho());
        EXPECT_EQ(v.Saida, 0) << modelo << "\n" << v.Out << v.Err;
        EXPECT_EQ(v.Out, "") << modelo;
        const auto l = Le(modelo, original.Caminho());
        ASSERT_EQ(l.Saida, 0) << modelo << "\n" << l.Err;
        // The JSON that `ler` printed is used as the product list for this generation.
        Gera(modelo, releitura.Caminho(), l.Out);
        EXPECT_EQ(Conteudo(releitura.Caminho()), Conteudo(original.Caminho())) << modelo;
    }
}

TEST(CliLeitura, LerMostraOsRegistrosAuxiliaresNoProduto) {
    PastaTemporaria pasta;
    Gera("modToledoMGV6", pasta.Caminho());
    const auto l = Le("modToledoMGV6", pasta.Caminho());
    ASSERT_EQ(l.Saida, 0) << l.Err;
    const auto lista = nlohmann::json::parse(l.Out);
    // All three products come back, in the order they were given.
    ASSERT_EQ(lista.size(), 3u);
    EXPECT_EQ(lista[0]["ValorVenda"], "39.90");
    EXPECT_EQ(lista[0]["Tara"]["Descricao"], "POTE");
    // The file stores one decimal, so the second digit of "0.45" is lost.
    EXPECT_EQ(lista[0]["Nutricional"]["Sodio"], "0.40"); // one decimal in the file
    EXPECT_EQ(lista[0]["InformacaoExtra"]["Receita"], "LEITE, SAL E FERMENTO");
    EXPECT_EQ(lista[0]["Fornecedor"]["Descricao1"], "LATICINIO BOM");
    EXPECT_EQ(lista[1]["Descricao"], "PÃO FRANCÊS");
    EXPECT_EQ(lista[1]["Tipo"], "tpvUnidade");
    // Product 7 was given no tare, so it comes back with no "Tara" key.
    EXPECT_FALSE(lista[1].contains("Tara")) << "a product without tare shows none";
}

// One damage case: the model whose load is generated, the file to change, the change to its raw
// bytes, the exact line `verificar` must print, and whether `ler` must refuse too.
struct Estrago {
    const char* nome;
    const char* modelo;
    const char* arquivo;
    std::function<void(std::string&)> muda;
    std::string problema;  // after "PASTA/"
    bool lerRecusa = true; // a code of no record is what the files hold
};

// Offset of line `n` (from 1) in a file whose lines end in CR LF.
std::size_t Linha(const std::string& s, int n) {
    // Each step finds the next CR LF and moves past it, so "ab\r\ncd\r\n" with n = 2 gives 4. The
    // text must hold at least n - 1 CR LF pairs.
    std::size_t p = 0;
    for (int i = 1; i < n; ++i) {
        p = s.find("\r\n", p) + 2;
    }
    return p;
}

TEST(CliLeitura, VerificarApontaCadaEstrago) {
    const Estrago estragos[] = {
        {"linha encurtada", "modToledoMGV6", "ITENSMGV.TXT",
         [](std::string& s) { s.erase(Linha(s, 3) - 3, 1); },
         "ITENSMGV.TXT:2:150: linha com 149 caracteres; o registro \"item\" tem 150"},
        {"sem CR LF", "modFilizola", "CADTXT.TXT",
         [](std::string& s) { s.erase(Linha(s, 2) - 2, 1); },
         "CADTXT.TXT:1:170: LF sem CR: cada linha termina em CR LF"},
        {"letra no preço", "modToledo", "TXITENS.TXT",
         [](std::string& s) { s[Linha(s, 2) + 13] = 'A'; },
         "TXITENS.TXT:2:14: ValorVenda deveria ter só dígitos: \"00A050\""},
        {"soma Urano errada", "modUrano", "PRODUTOS.TXT",
         [](std::string& s) { s[Linha(s, 1) + 45] = '0'; },
         "PRODUTOS.TXT:1:43: Soma: o arquivo tem \"0880\", mas o registro lido se escreve "
         "\"088D\""},
        {"registro nutricional ausente", "modToledoMGV6", "INFNUTRI.TXT",
         [](std::string& s) { s.erase(0, Linha(s, 2)); },
         "ITENSMGV.TXT:1:79: o produto cita o registro \"nutricional\" Nutricional.Codigo "
         "000007, que não está em INFNUTRI.TXT"},
        {"letra de tipo de venda", "modFilizola", "CADTXT.TXT",
         [](std::string& s) { s[Linha(s, 2) + 6] = 'X'; },
         "CADTXT.TXT:2:7: código \"X\" desconhecido em Tipo (esperado \"P\", \"U\")"},
        {"vínculo URF32 a produto ausente", "modUranoURF32", "PRODUTOSINFORMACOESNUTRICIONAIS.TXT",
         [](std::string& s) { s.replace(Linha(s, 1), 6, "   999"); },
         "PRODUTOSINFORMACOESNUTRICIONAIS.TXT:1:7: Codigo \"  123\" não confere com \"   999\" "
         "lido antes no mesmo produto"},
        {"tara citada e ausente", "modToledoMGV6", "ITENSMGV.TXT",
         [](std::string& s) { s.replace(Linha(s, 1) + 118, 4, "0009"); },
         "ITENSMGV.TXT:1:119: o produto cita CodigoTara 0009, que não está em TARA.TXT", false},
    };
    for (const Estrago& e : estragos) {
        PastaTemporaria pasta;
        Gera(e.modelo, pasta.Caminho());
        const fs::path arquivo = pasta.Caminho() / e.arquivo;
        std::string bytes = testes::LeArquivo(arquivo);
        e.muda(bytes);
        testes::EscreveArquivo(arquivo, bytes);
        // The snapshot is taken after the damage, so the final comparison shows that `verificar`
        // and `ler` left the damaged files as they were.
        const auto antes = Conteudo(pasta.Caminho());

        const auto v = Verifica(e.modelo, pasta.Caminho());
        EXPECT_EQ(v.Saida, 1) << e.nome << "\n" << v.Out << v.Err;
        // Standard output must be exactly this one line, so a second reported problem also fails
        // the case.
        EXPECT_EQ(v.Out, pasta.Texto() + "/" + e.problema + "\n") << e.nome;
        // ler refuses with a problem instead of inventing values.
        const auto l = Le(e.modelo, pasta.Caminho());
        // For the missing tare, `ler` still succeeds.
        EXPECT_EQ(l.Saida, e.lerRecusa ? 1 : 0) << e.nome << l.Err;
        if (e.lerRecusa) {
            EXPECT_EQ(l.Out, "") << e.nome;
            // When `ler` refuses, standard output is empty and standard error names a path inside
            // the folder.
            EXPECT_NE(l.Err.find(pasta.Texto() + "/"), std::string::npos) << e.nome << l.Err;
        }
        EXPECT_EQ(Conteudo(pasta.Caminho()), antes) << e.nome << ": nothing is written";
    }
}

// What cannot be read at all: each command says so, crashes never, writes nothing.
TEST(CliLeitura, EntradaRuim) {
    struct Caso {
        const char* nome;
        std::function<void(const fs::path&)> prepara; // in an empty folder
        std::string problema;                         // after "PASTA"
    };
    // Each case prepares an empty "carga" folder and gives the exact line expected after the
    // folder path.
    const Caso casos[] = {
        {"pasta ausente", [](const fs::path& p) { fs::remove(p); }, ": pasta não encontrada"},
        {"pasta sem os arquivos do modelo",
         [](const fs::path& p) { testes::EscreveArquivo(p / "LEIAME.TXT", "oi\r\n"); },
         ": nenhum arquivo do modelo modToledoMGV6 (procurados: ITENSMGV.TXT, DEPTO.TXT, "
         "TXINFO.TXT, INFNUTRI.TXT, TARA.TXT, TXFORN.TXT, FRACIONA.TXT, CAMPEXT1.TXT, "
         "CAMPEXT2.TXT, CONSERVA.TXT, TXTECLAS.TXT)"},
        {"arquivo de outro modelo", [](const fs::path& p) { Gera("modFilizola", p); },
         ": nenhum arquivo do modelo modToledoMGV6 (procurados: ITENSMGV.TXT, DEPTO.TXT, "
         "TXINFO.TXT, INFNUTRI.TXT, TARA.TXT, TXFORN.TXT, FRACIONA.TXT, CAMPEXT1.TXT, "
         "CAMPEXT2.TXT, CONSERVA.TXT, TXTECLAS.TXT); a pasta tem arquivos de modFilizola "
         "(CADTXT.TXT)"},
        {"itens de outro modelo MGV",
         [](const fs::path& p) {
             // This writes an ITENSMGV.TXT with MGV5Ver1 records, whose lines do not have the
             // 150-character length of the MGV6 item record.
             Gera("modToledoMGV5Ver1", p);
             fs::remove(p / "TXINFO.TXT");
             fs::remove(p / "INFNUTRI.TXT");
             fs::remove(p / "TARA.TXT");
             fs::remove(p / "TXFORN.TXT");
             fs::remove(p / "DEPTO.TXT");
         },
         "/ITENSMGV.TXT:1:1: nenhuma linha tem o tamanho do registro \"item\" (150 "
         "caracteres): arquivo de outro modelo?"},
        {"arquivo binário",
         [](const fs::path& p) {
             testes::EscreveArquivo(p / "ITENSMGV.TXT", std::string("\x89PNG\r\n\x1a\n\0\0", 10));
         },
         "/ITENSMGV.TXT:3:1: arquivo binário, não é um arquivo de carga (byte 0x00)"},
        {"arquivo vazio", [](const fs::path& p) { testes::EscreveArquivo(p / "itensmgv.txt", ""); },
         "/itensmgv.txt:1:1: arquivo vazio"},
        {"última linha truncada",
         [](const fs::path& p) {
             Gera("modToledoMGV6", p);
             std::string s = testes::LeArquivo(p / "DEPTO.TXT");
             // Dropping the last ten bytes removes the final CR LF and part of the last line.
             testes::EscreveArquivo(p / "DEPTO.TXT", s.substr(0, s.size() - 10));
         },
         "/DEPTO.TXT:2:35: a última linha não termina em CR LF (arquivo truncado?)"},
    };
    for (const Caso& c : casos) {
        PastaTemporaria raiz;
        // A subfolder of a fresh root, so "pasta ausente" can delete it and the root can still be
        // cleaned up.
        const fs::path pasta = raiz.Caminho() / "carga";
        fs::create_directory(pasta);
        c.prepara(pasta);
        // The missing-folder case has nothing to snapshot, and Conteudo would throw on it.
        const bool existia = fs::exists(pasta);
        const auto antes = existia ? Conteudo(pasta) : std::map<std::string, std::string>{};
        const std::string esperado = pasta.string() + c.problema + "\n";

        const auto v = Verifica("modToledoMGV6", pasta);
        EXPECT_EQ(v.Saida, 1) << c.nome << v.Err;
        // `verificar` may print more lines, so only its first line is compared.
        EXPECT_EQ(v.Out.substr(0, v.Out.find('\n') + 1), esperado) << c.nome;
        const auto l = Le("modToledoMGV6", pasta);
        EXPECT_EQ(l.Saida, 1) << c.nome;
        // `ler` puts exactly the same single line on standard error.
        EXPECT_EQ(l.Err, esperado) << c.nome;
        // The same folder is given twice. Unreadable input exits with 2, which is different from
        // the 1 that reports differences.
        const auto comp =
            Cargabal({"comparar", "--modelo", "modToledoMGV6", pasta.string(), pasta.string()});
        EXPECT_EQ(comp.Saida, 2) << c.nome;
        EXPECT_EQ(comp.Err, esperado) << c.nome;
        // No command creates the missing folder.
        EXPECT_EQ(fs::exists(pasta), existia) << c.nome;
        if (existia) {
            EXPECT_EQ(Conteudo(pasta), antes) << c.nome << ": nothing is written";
        }
    }
}

TEST(CliLeitura, UsoInvalido) {
    // The cases are: --modelo missing, an unknown model, a digit as decimal separator, the same
    // separator for both, only one folder for `comparar`, an unknown format, and a repeated
    // --origem.
    const std::vector<std::string> casos[] = {
        {"ler", "--origem", "/tmp"},
        {"ler", "--modelo", "modNada", "--origem", "/tmp"},
        {"verificar", "--modelo", "modUrano", "--origem", "/tmp", "--decimal", "5"},
        {"verificar", "--modelo", "modUrano", "--origem", "/tmp", "--decimal", ",", "--milhar",
         ","},
        {"comparar", "--modelo", "modUrano", "/tmp"},
        {"comparar", "--modelo", "modUrano", "/tmp", "/tmp", "--formato", "xml"},
        {"ler", "--modelo", "modUrano", "--origem", "/tmp", "--origem", "/tmp"},
    };
    for (const auto& args : casos) {
        const auto r = Cargabal(args);
        // Each is a usage error with nothing on standard output and a pointer to --help on
        // standard error.
        EXPECT_EQ(r.Saida, 2) << args[0] << " " << args.back();
        EXPECT_EQ(r.Out, "");
        EXPECT_NE(r.Err.find("--help"), std::string::npos) << r.Err;
    }
}

TEST(CliLeitura, CompararCargas) {
    PastaTemporaria ontem, hoje;
    Gera("modToledoMGV6", ontem.Caminho());
    // 124 removed, 123 at a new price, 9 new.
    nlohmann::json novos = nlohmann::json::parse(Produtos);
    // Product 123 gets a new price, index 2 (product 124) is removed, and 9 is added.
    novos[0]["ValorVenda"] = "41.50";
    novos.erase(2);
    novos.push_back({{"Codigo", 9}, {"Descricao", "SALAME"}, {"ValorVenda", "60.00"}});
    Gera("modToledoMGV6", hoje.Caminho(), novos.dump());

    // A load compared with itself exits with 0 and counts all three as equal.
    const auto igual = Cargabal({"comparar", "--modelo", "modToledoMGV6", ontem.Texto(),
                                 ontem.Texto(), "--decimal", ",", "--milhar", "."});
    EXPECT_EQ(igual.Saida, 0) << igual.Err;
    EXPECT_EQ(igual.Out, "0 novos, 0 removidos, 0 alterados, 3 iguais\n");

    const auto texto = Cargabal({"comparar", "--modelo", "modToledoMGV6", ontem.Texto(),
                                 hoje.Texto(), "--decimal", ",", "--milhar", "."});
    EXPECT_EQ(texto.Saida, 1) << texto.Err;
    // Any difference exits with 1. The text shows one line per product, each change as old → new,
    // and a summary that uses singular words for counts of 1.
    EXPECT_EQ(texto.Out, "novo 9 SALAME\n"
                         "alterado 123 QUEIJO PRATO\n"
                         "  ValorVenda: \"39.90\" → \"41.50\"\n"
                         "removido 124 PRESUNTO\n"
                         "1 novo, 1 removido, 1 alterado, 1 igual\n");

    // In JSON each line is one object. The first one is the new product, with its whole record
    // under "produto".
    const auto json = Cargabal({"comparar", "--modelo", "modToledoMGV6", ontem.Texto(),
                                hoje.Texto(), "--formato", "json"});
    EXPECT_EQ(json.Saida, 1) << json.Err;
    const std::string primeira = json.Out.substr(0, json.Out.find('\n'));
    EXPECT_EQ(nlohmann::json::parse(primeira)["situacao"], "novo");
    EXPECT_EQ(nlohmann::json::parse(primeira)["produto"]["ValorVenda"], "60.00");
}

} // namespace
