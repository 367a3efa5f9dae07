// `cargabal gerar` and `cargabal modelos` end to end, as an integrator runs them.
#include "comum/PastaTemporaria.hpp"
#include "comum/Processo.hpp"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using testes::Executa;
using testes::PastaTemporaria;

// The tool under test; ORBITRA_CARGABAL points elsewhere when the tests run
// from a copy as another user.
std::string Exe() {
    // A set ORBITRA_CARGABAL wins over the path built in as CARGABAL_EXE, even when it is empty.
    const char* outro = std::getenv("ORBITRA_CARGABAL");
    return outro != nullptr ? outro : CARGABAL_EXE;
}

// Runs `cargabal gerar` with `json` as the child's standard input, which `--produtos -` names.
// `extras` go after the fixed options, so a test can add flags such as `--progresso`.
testes::ResultadoProcesso Gerar(const std::string& json, const std::string& destino,
                                const std::string& modelo = "modFilizola",
                                std::vector<std::string> extras = {}) {
    std::vector<std::string> argv = {Exe(),        "gerar", "--modelo",  modelo,
                                     "--produtos", "-",     "--destino", destino};
    argv.insert(argv.end(), extras.begin(), extras.end());
    return Executa(argv, json);
}

// Counts every entry directly inside `pasta`, files and folders alike, without descending. Tests
// use it to show that a failed run left nothing behind: no new load file and no partial or
// temporary one.
std::size_t QuantosArquivos(const fs::path& pasta) {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(pasta), fs::directory_iterator{}));
}

TEST(CliGerar, ArquivoBomComTodasAsFormasDeValor) {
    PastaTemporaria pasta;
    const std::string produtos = R"([
      {"Codigo": 123, "Descricao": "QUEIJO PRATO", "ValorVenda": "39.90", "Validade": 30,
       "Tara": {"Valor": "0.015"}, "Setor": {"Descricao": "FRIOS"}, "Teclado": {"Tecla": 5}},
      {"Codigo": 7, "Descricao": "PÃO", "ValorVenda": 4.99, "Tipo": "tpvUnidade",
       "Nutricional": {"Descricao": "PAO", "Carboidrato": "12.38", "MedCaseira": "tpLata",
                       "Lactose429": 0.09375, "QtdeAutomaticaPorcao429": true},
       "InformacaoExtra": {"Receita": "Farinha, água e sal"}, "Lote": "L1", "ModeloEtiqueta": -3}
    ])";
    // The model is given in capitals and still accepted. Standard output lists each file written,
    // one path per line, in the order checked below.
    const auto r = Gerar(produtos, pasta.Texto(), "MODFILIZOLA", {"--progresso"});
    ASSERT_EQ(r.Saida, 0) << r.Err;
    EXPECT_EQ(r.Out, pasta / "CADTXT.TXT" + "\n" + pasta / "SETORTXT.TXT" + "\n" +
                         pasta / "REC_ASS.TXT" + "\n" + pasta / "NUTRI.TXT" + "\n");
    const std::string cad = testes::LeArquivo(pasta / "CADTXT.TXT");
    // Each CADTXT record starts with the six-digit code. Then comes a letter from Tipo: "P" when
    // Tipo is absent, as here, and "U" for tpvUnidade in the next record. The description follows,
    // padded with blanks.
    EXPECT_EQ(cad.substr(0, 40), "000123PQUEIJO PRATO          0003990030 ");
    // The second record starts at byte 171 because every CADTXT record takes 171 bytes, as the
    // 90000-record test also checks. "Ã" is written as the single byte 0xC3, its Windows-1252
    // code, not as two UTF-8 bytes.
    EXPECT_EQ(cad.substr(171, 40), "000007UP\xC3O                   0000499000 ");
    // Progress goes to standard error. While the records are still streaming their total is
    // unknown, so the count shows "?". The final line carries the real count, 2 of 2.
    EXPECT_NE(r.Err.find("[0/?] Gerando produto 000123 QUEIJO PRATO"), std::string::npos) << r.Err;
    EXPECT_NE(r.Err.find("[2/2] Terminado"), std::string::npos);
}

// Input faults exit with 2. The message names the record, counted from 1, and the member as a
// dotted path. Nothing reaches standard output and no file is created.
TEST(CliGerar, EntradaRuimNaoGravaNada) {
    struct Caso {
        std::string json, mensagem;
    };
    const Caso casos[] = {
        {"isto não é json", "não é um JSON válido"},
        {R"({"Codigo": 1})", "deve conter uma lista"},
        {R"([{"Codigo": 1}, 5])", "Registro 2: esperado um objeto"},
        {R"([{"Codig": 1}])", "Registro 1, membro \"Codig\": membro desconhecido"},
        {R"([{}, {"Tara": {"Valorx": "1"}}])",
         "Registro 2, membro \"Tara.Valorx\": membro desconhecido"},
        {R"([{"Codigo": "12"}])", "Registro 1, membro \"Codigo\": esperado um número inteiro"},
        {R"([{"Codigo": 1.5}])", "membro \"Codigo\": esperado um número inteiro"},
        {R"([{"Validade": 40000}])",
         "membro \"Validade\": valor fora do intervalo de -32768 a 32767"},
        {R"([{"Codigo": 2147483648}])", "membro \"Codigo\": valor fora do intervalo"},
        {R"([{"ValorVenda": "39,90"}])", "membro \"ValorVenda\": valor monetário inválido"},
        {R"([{"ValorVenda": "1.00001"}])", "membro \"ValorVenda\": valor monetário inválido"},
        {R"([{"ValorVenda": 1e300}])", "membro \"ValorVenda\": valor monetário fora do intervalo"},
        {R"([{"ValorVenda": true}])", "membro \"ValorVenda\": esperado um valor monetário"},
        {R"([{"Nutricional": {"Lactose429": 1e300}}])",
         "membro \"Nutricional.Lactose429\": número fora"},
        {R"([{"Tipo": "tpvpeso"}])", "membro \"Tipo\": esperado um destes nomes"},
        {R"([{"Setor": 3}])", "membro \"Setor\": esperado um objeto"},
        {R"([{"Descricao": null}])", "membro \"Descricao\": esperado um texto"},
        {R"([{"Nutricional": {"QtdeAutomaticaPorcao429": 1}}])", "esperado true ou false"},
        {"[{\"Descricao\": \"\xFF\"}]", "não é um JSON válido"},
        // Numbers past what a double holds stop the parser itself.
        {R"([{}, {"ValorVenda": 1e400}])",
         "Registro 2, membro \"ValorVenda\": número fora do intervalo"},
        {R"([{"Tara": {"Valor": -1e400}}])",
         "Registro 1, membro \"Tara.Valor\": número fora do intervalo"},
        {R"([{"Tara": {"Valor": 1}, "Codigo": 1e999}])",
         "Registro 1, membro \"Codigo\": número fora do intervalo"},
        {R"([{"Setor": {"Codigo": [1e400]}}])",
         "Registro 1, membro \"Setor.Codigo\": número fora do intervalo"},
        {R"([{}, {}, 1e400])", "Registro 3: número fora do intervalo"},
        {R"([{"Codigo": 99999999999999999999999}])",
         "membro \"Codigo\": esperado um número inteiro"},
        {R"([{"Tara": {"Valor": 1e-400}}, {"Codigo": 1e400}])",
         "Registro 2, membro \"Codigo\": número fora do intervalo"},
    };
    // A fresh folder for each case, so files left by an earlier case cannot hide a write by this
    // one.
    for (const Caso& c : casos) {
        PastaTemporaria pasta;
        const auto r = Gerar(c.json, pasta.Texto());
        EXPECT_EQ(r.Saida, 2) << c.json;
        EXPECT_NE(r.Err.find(c.mensagem), std::string::npos) << c.json << "\n" << r.Err;
        EXPECT_EQ(QuantosArquivos(pasta.Caminho()), 0u) << c.json;
        EXPECT_TRUE(r.Out.empty());
    }
}

// Records are written in memory as they are read: a bad one far into the
// stream still leaves the previous load in the folder as it was.
TEST(CliGerar, RegistroRuimNoFimDoFluxoMantemACargaAnterior) {
    // Builds records 1 to 89999, each in one of 50 sectors S0 to S49. The list is left open so
    // that each run can append its own last record.
    PastaTemporaria pasta;
    std::string json = "[";
    for (int i = 1; i < 90000; ++i) {
        json += (i > 1 ? ",{\"Codigo\":" : "{\"Codigo\":") + std::to_string(i) +
                ",\"ValorVenda\":\"1.00\",\"Setor\":{\"Descricao\":\"S" + std::to_string(i % 50) +
                "\"}}";
    }
    // With record 90000 added the list is complete: 90000 CADTXT records of 171 bytes each.
    const std::string bom = json + R"(,{"Codigo": 90000}])";
    ASSERT_EQ(Gerar(bom, pasta.Texto()).Saida, 0);
    const std::string cad = testes::LeArquivo(pasta / "CADTXT.TXT");
    const std::string setor = testes::LeArquivo(pasta / "SETORTXT.TXT");
    ASSERT_EQ(cad.size(), 90000u * 171);

    // Only the very last record is bad, after 89999 good ones have already been formatted. The run
    // must still fail before replacing anything in the folder.
    const auto r = Gerar(json + R"(,{"Codigo": 90000, "Validade": 40000}])", pasta.Texto());
    EXPECT_EQ(r.Saida, 2);
    EXPECT_NE(r.Err.find("Registro 90000, membro \"Validade\""), std::string::npos) << r.Err;
    EXPECT_EQ(testes::LeArquivo(pasta / "CADTXT.TXT"), cad);
    EXPECT_EQ(testes::LeArquivo(pasta / "SETORTXT.TXT"), setor);
    // The good run wrote only CADTXT and SETORTXT, since no record had recipe or nutrition data.
    // The failed run adds no file of its own.
    EXPECT_EQ(QuantosArquivos(pasta.Caminho()), 2u);
}

// Hostile values of any size: the message quotes at most a short excerpt.
TEST(CliGerar, MensagemNaoRepeteAEntradaInteira) {
    // A 1 MiB key or value; the error message must stay under 300 bytes whatever its size.
    const std::string longo(1 << 20, 'A');
    // 61 ASCII letters, then four "Ç", each two bytes in UTF-8, so a cut by bytes near sixty would
    // fall among the multi-byte characters.
    const std::string acentos = std::string(61, 'x') + "ÇÇÇÇ";
    const std::string casos[] = {
        "[{\"" + longo + "\": 1}]",
        "[{\"ValorVenda\": \"" + longo + "\"}]",
        "[{\"Tara\": {\"" + longo + "\": 1e400}}]",
        "[{\"" + acentos + "\": 1}]",
    };
    for (const std::string& json : casos) {
        PastaTemporaria pasta;
        const auto r = Gerar(json, pasta.Texto());
        EXPECT_EQ(r.Saida, 2) << r.Err.substr(0, 200);
        EXPECT_LT(r.Err.size(), 300u) << r.Err.substr(0, 200);
        EXPECT_NE(r.Err.find("Registro 1, membro"), std::string::npos) << r.Err.substr(0, 200);
        EXPECT_EQ(QuantosArquivos(pasta.Caminho()), 0u);
    }
    // The excerpt ends on a whole character.
    PastaTemporaria pasta;
    const auto r = Gerar("[{\"" + acentos + "\": 1}]", pasta.Texto());
    // Sixty x's directly followed by the ellipsis. The cut falls inside the run of x's, never
    // between the two bytes of a "Ç".
    EXPECT_NE(r.Err.find(std::string(60, 'x') + "…"), std::string::npos) << r.Err;
}

// A stream with no end stops at its first bad byte, or, when all it holds is
// blanks, once the run of them passes the limit; never by exhausting memory.
TEST(CliGerar, FluxoSemFimERecusado) {
    PastaTemporaria pasta;
    // `/dev/zero` given as a path is endless zero bytes; the first one is already not JSON, so the
    // reader stops at position 1.
    auto r = Executa({Exe(), "gerar", "--modelo", "modFilizola", "--produtos", "/dev/zero",
                      "--destino", pasta.Texto()});
    EXPECT_EQ(r.Saida, 2);
    EXPECT_EQ(r.Err, "O arquivo de produtos não é um JSON válido (posição 1).\n");
    // The same bytes reach the tool through standard input. With `sh -c` the tool is `$0` and the
    // folder `$1`, and `exec` makes the shell's exit status the tool's own.
    r = Executa({"/bin/sh", "-c",
                 "exec \"$0\" gerar --modelo modFilizola --produtos - --destino \"$1\" </dev/zero",
                 Exe(), pasta.Texto()});
    EXPECT_EQ(r.Saida, 2);
    EXPECT_EQ(r.Err, "O arquivo de produtos não é um JSON válido (posição 1).\n");
    // `yes ''` writes newlines forever. They are valid JSON blanks, so only the 16 MiB limit on a
    // run with no member name or value can stop the stream.
    r = Executa({"/bin/sh", "-c",
                 "yes '' | exec \"$0\" gerar --modelo modFilizola --produtos - --destino \"$1\"",
                 Exe(), pasta.Texto()});
    EXPECT_EQ(r.Saida, 2);
    EXPECT_NE(r.Err.find("O arquivo de produtos tem mais de 16 MiB seguidos sem um nome de membro "
                         "ou valor simples"),
              std::string::npos)
        << r.Err;
    EXPECT_EQ(QuantosArquivos(pasta.Caminho()), 0u);
}

TEST(CliGerar, ErrosDoGeradorEDeUso) {
    PastaTemporaria pasta;
    auto r = Gerar(R"([{"Codigo": 1}])", pasta / "nao-existe");
    // Faults found by the generator exit with 1, unlike the input and usage faults, which exit
    // with 2.
    EXPECT_EQ(r.Saida, 1);
    EXPECT_EQ(r.Err, "Diretorio informado não existe!\n");
    // An empty list is valid JSON, but generation refuses it.
    r = Gerar("[]", pasta.Texto());
    EXPECT_EQ(r.Saida, 1);
    EXPECT_EQ(r.Err, "Não foram informados os produtos para a geração!\n");
    // An unknown model is a usage fault, reported before the empty list is looked at.
    r = Gerar("[]", pasta.Texto(), "modNenhum");
    EXPECT_EQ(r.Saida, 2);
    EXPECT_NE(r.Err.find("Modelo desconhecido: \"modNenhum\""), std::string::npos);
    r = Executa({Exe(), "gerar", "--modelo", "modFilizola", "--produtos", pasta / "falta.json",
                 "--destino", pasta.Texto()});
    EXPECT_EQ(r.Saida, 2);
    EXPECT_NE(r.Err.find("Não foi possível ler o arquivo de produtos"), std::string::npos);
    // Each of these command lines is malformed: an option with no value, required options missing,
    // an unknown option, a bad `--decimal` value, an unknown command, and no command at all. Every
    // one exits with 2.
    for (const std::vector<std::string>& argv : std::vector<std::vector<std::string>>{
             {Exe(), "gerar", "--modelo"},
             {Exe(), "gerar", "--destino", "/tmp"},
             {Exe(), "gerar", "--xyz", "1"},
             {Exe(), "gerar", "--modelo", "modUrano", "--produtos", "-", "--destino", "/tmp",
              "--decimal", "ab"},
             {Exe(), "nada"},
             {Exe()}}) {
        EXPECT_EQ(Executa(argv).Saida, 2) << argv.back();
    }
}

TEST(CliGerar, ModelosEAjuda) {
    const auto r = Executa({Exe(), "modelos"});
    ASSERT_EQ(r.Saida, 0);
    // One line per model, eleven in all, each written as the name, a tab and a readable
    // description.
    EXPECT_EQ(std::count(r.Out.begin(), r.Out.end(), '\n'), 11);
    EXPECT_NE(r.Out.find("modToledoMGV5Ver1\tToledo MGV5 Ver1\n"), std::string::npos);
    EXPECT_NE(r.Out.find("modUranoS\tUrano (S)\n"), std::string::npos);
    const auto ajuda = Executa({Exe(), "gerar", "--help"});
    EXPECT_EQ(ajuda.Saida, 0);
    EXPECT_NE(ajuda.Out.find("Exemplo:"), std::string::npos);
}

// Faults while writing: the user gets a message naming the file and the cause,
// and the load file of the previous run stays as it was.
TEST(CliGerar, LimiteDeTamanhoDeArquivoNaoEstragaACargaAnterior) {
    PastaTemporaria pasta;
    testes::EscreveArquivo(pasta / "CADTXT.TXT", "carga anterior");
    std::string produtos = "[";
    for (int i = 1; i <= 50; ++i) {
        // Fifty records of 171 CADTXT bytes each come to 8550 bytes, far over the 1024 that
        // `ulimit -f 1` allows.
        produtos += (i > 1 ? "," : "") + std::string(R"({"Codigo": )") + std::to_string(i) + "}";
    }
    produtos += "]";
    // ulimit -f counts blocks of 1024 bytes; 50 lines need more than one.
    const auto r = Executa({"/bin/sh", "-c",
                            "ulimit -f 1; exec \"$0\" gerar --modelo modFilizola --produtos - "
                            "--destino \"$1\"",
                            Exe(), pasta.Texto()},
                           produtos);
    // The size limit shows as exit 1 and a message naming the file and the cause, not as the
    // process being killed by the signal.
    EXPECT_EQ(r.Saida, 1) << r.Err;
    EXPECT_EQ(r.Err, "Não foi possível gravar o arquivo \"" + pasta / "CADTXT.TXT" +
                         "\": o arquivo excede o tamanho máximo permitido.\n");
    EXPECT_EQ(testes::LeArquivo(pasta / "CADTXT.TXT"), "carga anterior");
    // Only the old CADTXT is left, so no partial or temporary file stayed behind.
    EXPECT_EQ(QuantosArquivos(pasta.Caminho()), 1u);
}

TEST(CliGerar, PastaSomenteLeitura) {
    // The superuser ignores directory permissions, so there this test could not see a refused
    // write.
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root writes anywhere; run again as an unprivileged user";
    }
    PastaTemporaria pasta;
    testes::EscreveArquivo(pasta / "CADTXT.TXT", "carga anterior");
    // Without write permission on the folder no file can be created, renamed or removed in it,
    // though the old CADTXT can still be read.
    fs::permissions(pasta.Caminho(), fs::perms::owner_read | fs::perms::owner_exec);
    const auto r = Gerar(R"([{"Codigo": 1}])", pasta.Texto());
    // Write permission comes back before the checks, so the temporary folder can still be removed
    // afterwards.
    fs::permissions(pasta.Caminho(), fs::perms::owner_all);
    EXPECT_EQ(r.Saida, 1);
    EXPECT_EQ(r.Err, "Não foi possível gravar o arquivo \"" + pasta / "CADTXT.TXT" +
                         "\": permissão negada.\n");
    EXPECT_EQ(testes::LeArquivo(pasta / "CADTXT.TXT"), "carga anterior");
    EXPECT_EQ(QuantosArquivos(pasta.Caminho()), 1u);
}

} // namespace
