// The product source against a real PostgreSQL server: the query's filters,
// the parameter, null columns and the server's own error messages, with the
// rows read one result at a time and as a copy.
#include "BancoTeste.hpp"
#include "app/UDM1.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <optional>
#include <set>

namespace {

using loja::EBancoDados;
using loja::TDM1;
using Leitura = loja::TConsulta::TLeitura;
using testes::BancoTeste;
using ::testing::HasSubstr;

// Fills in server, user and database from the test database and connects at once, so every query
// the tests open runs on a link that is already up.
void Conecta(TDM1& dm, const std::string& banco) {
    dm.ZConnection1.Server = BancoTeste::Host();
    dm.ZConnection1.Username = BancoTeste::Usuario();
    dm.ZConnection1.Password = "x";
    dm.ZConnection1.Database = banco;
    dm.ZConnection1.SetConnected(true);
}

// Walks the product query from First to Eof and collects each codproduto. First reruns the query
// from its first row, so a caller that has already moved still gets every row. The set makes the
// comparison ignore row order and duplicates.
std::set<int> Codigos(TDM1& dm) {
    std::set<int> codigos;
    auto& q = dm.QueryProduto;
    for (q.First(); !q.Eof(); q.Next()) {
        codigos.insert(q.FieldByName("codproduto").AsInteger());
    }
    return codigos;
}

// Encodes each byte as two lowercase hex digits, high nibble first. For example, a tab (0x09)
// gives "09", and the two UTF-8 bytes of "Ã" give "c383". The cast to unsigned char keeps bytes
// above 0x7F from indexing with a negative value. Paired with decode(..., 'hex'), this inserts any
// text without going through SQL literal quoting.
std::string Hex(std::string_view bytes) {
    static constexpr char Digitos[] = "0123456789abcdef";
    std::string hex;
    for (const char c : bytes) {
        hex += Digitos[static_cast<unsigned char>(c) >> 4];
        hex += Digitos[static_cast<unsigned char>(c) & 0xF];
    }
    return hex;
}

// Gives each instantiation a readable suffix, so a failing test's name shows which read mode it
// ran under.
std::string NomeDaLeitura(const ::testing::TestParamInfo<Leitura>& info) {
    return info.param == Leitura::Copia ? "Copia" : "PorLinha";
}

// Runs every test under both read modes, each with a fresh test database and a data module already
// connected to it.
class ProdutoSource : public ::testing::TestWithParam<Leitura> {
protected:
    void SetUp() override {
        EXIGE_POSTGRES();
        FBanco = std::make_unique<BancoTeste>();
        Conecta(FDm, FBanco->Nome());
    }
    // Held by pointer so that the database is only made in SetUp, after the PostgreSQL check, and
    // not when the fixture is constructed.
    std::unique_ptr<BancoTeste> FBanco;
    TDM1 FDm;
};

// The rows show which filters the query applies. Rows 3 (lowercase 'kg'), 4 (inativo true), 5
// (group 99 absent) and 6 ('UN') are always left out, so only KG/KU with inativo false or null and
// an existing group pass. With the parameter true, only precofuturo > 0 remains: 1 (12) and 9
// (0.01), while 2 (0), 7 (null) and 8 (-1) drop out.
TEST_P(ProdutoSource, FiltrosDaConsultaComOParametroSemValorFalsoEVerdadeiro) {
    FBanco->Sql(R"(
        INSERT INTO grupo VALUES (1, 'FRIOS');
        INSERT INTO produto (codproduto, descricao, preco, validade, codgrupo, unidademedida,
                             inativo, precofuturo) VALUES
          (1, 'KG ativo',            10, 5, 1, 'KG', false, 12),
          (2, 'KU inativo nulo',     10, 5, 1, 'KU', NULL,  0),
          (3, 'kg minusculo',        10, 5, 1, 'kg', false, 12),
          (4, 'inativo',             10, 5, 1, 'KG', true,  12),
          (5, 'sem grupo',           10, 5, 99, 'KG', false, 12),
          (6, 'unidade UN',          10, 5, 1, 'UN', false, 12),
          (7, 'futuro nulo',         10, 5, 1, 'KU', false, NULL),
          (8, 'futuro negativo',     10, 5, 1, 'KG', false, -1),
          (9, 'futuro positivo',     10, 5, 1, 'KU', NULL,  0.01);
    )");
    struct Caso {
        std::optional<bool> Parametro;
        std::set<int> Esperados;
    };
    const Caso casos[] = {
        {std::nullopt, {1, 2, 7, 8, 9}},
        {false, {1, 2, 7, 8, 9}},
        {true, {1, 9}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.Parametro ? (*c.Parametro ? "true" : "false") : "sem valor");
        auto& q = FDm.QueryProduto;
        // Each case opens the query anew, so the parameter set just below is the one the server
        // sees.
        q.Close();
        if (c.Parametro) {
            q.ParamByName("precofuturo").SetAsBoolean(*c.Parametro);
        } else {
            // With no value, the result must match the false case.
            q.ParamByName("precofuturo").Clear();
        }
        q.Open(GetParam());
        EXPECT_EQ(Codigos(FDm), c.Esperados);
    }
}

TEST_P(ProdutoSource, ColunasNulasLidasComoZeroOuTextoVazio) {
    FBanco->Sql("INSERT INTO grupo VALUES (1, NULL);"
                "INSERT INTO produto (codproduto, codgrupo, unidademedida) VALUES (7, 1, 'KU');");
    auto& q = FDm.QueryProduto;
    q.Open(GetParam());
    // Stops the test here on an empty result, so that no FieldByName is read with no current row.
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.FieldByName("codproduto").AsInteger(), 7);
    EXPECT_EQ(q.FieldByName("descricao").AsString(), "");
    EXPECT_EQ(q.FieldByName("preco").AsFloat(), 0.0);
    EXPECT_EQ(q.FieldByName("precofuturo").AsFloat(), 0.0);
    EXPECT_EQ(q.FieldByName("validade").AsInteger(), 0);
    EXPECT_EQ(q.FieldByName("nomegrupo").AsString(), "");
    // The constant columns come back under the names the server gives them.
    EXPECT_EQ(q.FieldByName("tecla").AsInteger(), 0);
    EXPECT_EQ(q.FieldByName("receita").AsString(), "");
    // An unknown column is an error naming the column, not a silent zero or empty text.
    EXPECT_THAT([&] { q.FieldByName("naoexiste"); },
                ::testing::ThrowsMessage<EBancoDados>(HasSubstr("naoexiste")));
    // The single inserted row is the whole result.
    q.Next();
    EXPECT_TRUE(q.Eof());
}

TEST_P(ProdutoSource, TextoComAcentosEPrecoDecimal) {
    FBanco->Sql("INSERT INTO grupo VALUES (1, 'PADARIA');"
                "INSERT INTO produto (codproduto, descricao, preco, codgrupo, unidademedida) "
                "VALUES (3, 'PÃO FRANCÊS ''DO DIA''', 39.9, 1, 'KG');");
    auto& q = FDm.QueryProduto;
    q.Open(GetParam());
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.FieldByName("descricao").AsString(), "PÃO FRANCÊS 'DO DIA'");
    // Exact equality: the reader must yield the same double that the literal 39.9 parses to.
    EXPECT_EQ(q.FieldByName("preco").AsFloat(), 39.9);
}

TEST_P(ProdutoSource, FecharNoMeioEReabrirDeixaAConexaoUtilizavel) {
    // 20000 rows keep part of the result still in transit when the query is closed after a single
    // Next.
    FBanco->Sql("INSERT INTO grupo VALUES (1, 'G');"
                "INSERT INTO produto (descricao, preco, codgrupo, unidademedida) "
                "SELECT 'P' || i, i, 1, 'KG' FROM generate_series(1, 20000) i;");
    auto& q = FDm.QueryProduto;
    q.Open(GetParam());
    q.Next();
    q.Next();
    // First after moving runs the query again from its first row.
    q.First();
    EXPECT_EQ(Codigos(FDm).size(), 20000u);
    q.Open(GetParam());
    q.Next();
    q.Close(); // rows still on the way
    // Closing mid-result must leave no query still running on the server for this database.
    EXPECT_EQ(FBanco->ConsultasEmAndamento(), 0);
    q.Open(GetParam());
    EXPECT_EQ(Codigos(FDm).size(), 20000u);
    // A new connection while rows were still on the way (the window shown
    // again): the old query is dropped, the new one runs in full.
    q.Open(GetParam());
    q.Next();
    // Reconnecting drops the pending result, and the Close and Open after it must start cleanly on
    // the new link.
    FDm.ZConnection1.SetConnected(false);
    FDm.ZConnection1.SetConnected(true);
    q.Close();
    q.Open(GetParam());
    EXPECT_EQ(Codigos(FDm).size(), 20000u);
}

TEST_P(ProdutoSource, ConexaoDerrubadaPeloServidorEFeitaDeNovo) {
    FBanco->Sql("INSERT INTO grupo VALUES (1, 'G');"
                "INSERT INTO produto (descricao, codgrupo, unidademedida) VALUES ('P', 1, 'KG');");
    auto& q = FDm.QueryProduto;
    q.Open(GetParam());
    EXPECT_EQ(Codigos(FDm).size(), 1u);
    // Ends every other session on this database, the data module's included. The pid filter spares
    // the session running this statement.
    FBanco->Sql("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '" +
                FBanco->Nome() + "' AND pid <> pg_backend_pid()");
    q.Close();
    q.Open(GetParam());
    EXPECT_EQ(Codigos(FDm).size(), 1u);
}

// No fixture setup, so each test can change the database before the data module connects.
class Consulta : public ::testing::TestWithParam<Leitura> {};

TEST_P(Consulta, ParametroForaDeLiteraisEConversoes) {
    EXIGE_POSTGRES();
    BancoTeste banco;
    TDM1 dm;
    Conecta(dm, banco.Nome());
    auto& q = dm.QueryProduto;
    // Only :b is a parameter. ':naoeparam' is inside a string literal, ::int is a cast and ":x" is
    // a quoted identifier, and all three must reach the server untouched.
    q.SQL = {"SELECT ':naoeparam' AS texto, '1'::int AS n, \"codproduto\" AS \":x\",",
             "       case when :b is true then 1 else 2 end AS r",
             "FROM (SELECT 5 AS codproduto) t"};
    q.ParamByName("B").SetAsBoolean(true); // names match without regard to case
    q.Open(GetParam());
    EXPECT_EQ(q.FieldByName("texto").AsString(), ":naoeparam");
    EXPECT_EQ(q.FieldByName("n").AsInteger(), 1);
    EXPECT_EQ(q.FieldByName("r").AsInteger(), 1);
    // Because the literal was not taken as a parameter, asking for it by name fails.
    EXPECT_THAT([&] { q.ParamByName("naoeparam"); },
                ::testing::ThrowsMessage<EBancoDados>(HasSubstr("naoeparam")));
    // The parameter reaches the server as a value, never as text of the query.
    EXPECT_THAT(q.TextoServidor(), HasSubstr("case when $1 is true"));
}

// Columns are found by name once per run: a new text with the columns in
// another order reads the right ones, and a missing name is still an error.
TEST_P(ProdutoSource, ColunasPorNomeEmCadaExecucao) {
    auto& q = FDm.QueryProduto;
    const struct {
        std::vector<std::string> Sql;
        int A, B;
    } casos[] = {{{"SELECT 1 AS a, 2 AS b"}, 1, 2}, {{"SELECT 3 AS b, 4 AS a"}, 4, 3}};
    for (const auto& c : casos) {
        q.SQL = c.Sql;
        q.Open(GetParam());
        EXPECT_EQ(q.FieldByName("b").AsInteger(), c.B);
        EXPECT_EQ(q.FieldByName("a").AsInteger(), c.A);
        EXPECT_EQ(q.FieldByName("B").AsInteger(), c.B) << "names without regard to case";
        EXPECT_THROW(q.FieldByName("c"), EBancoDados);
    }
}

TEST_P(Consulta, MensagensDoProprioServidor) {
    EXIGE_POSTGRES();
    BancoTeste banco;
    // Dropped before connecting, so the first Open meets the server's own "does not exist" error.
    banco.Sql("DROP TABLE produto");
    TDM1 dm;
    Conecta(dm, banco.Nome());
    EXPECT_THAT(
        [&] { dm.QueryProduto.Open(GetParam()); },
        ::testing::ThrowsMessage<EBancoDados>(HasSubstr("relation \"produto\" does not exist")));
    // The connection stays usable after a failed query.
    banco.Sql("CREATE TABLE produto (codproduto int, descricao text, preco float8, validade "
              "int, codgrupo int, unidademedida text, inativo bool, precofuturo float8)");
    dm.QueryProduto.Open(GetParam());
    EXPECT_TRUE(dm.QueryProduto.Eof());

    TDM1 outro;
    outro.ZConnection1.Server = BancoTeste::Host();
    outro.ZConnection1.Username = BancoTeste::Usuario();
    // A missing database makes connecting fail with the server's text and leaves the connection
    // closed.
    outro.ZConnection1.Database = "banco_que_nao_existe";
    EXPECT_THAT([&] { outro.ZConnection1.SetConnected(true); },
                ::testing::ThrowsMessage<EBancoDados>(
                    HasSubstr("database \"banco_que_nao_existe\" does not exist")));
    EXPECT_FALSE(outro.ZConnection1.Connected());
    // Opening the query on a closed connection connects first and reports why
    // that failed.
    EXPECT_THAT([&] { outro.QueryProduto.Open(GetParam()); },
                ::testing::ThrowsMessage<EBancoDados>(HasSubstr("banco_que_nao_existe")));
}

// Texts the copy has to escape, and numbers at their limits, read back as
// they were stored.
TEST_P(ProdutoSource, ValoresComEscapesChegamIntactos) {
    // Values the copy format treats specially: "\N" is its null marker, tab and newline separate
    // fields and rows, and backslashes start escapes. Control bytes, multibyte UTF-8, a trailing
    // backslash and a 100000-character value are included too. The nullopt entry is a real NULL.
    const std::vector<std::optional<std::string>> textos = {
        "",
        std::nullopt,
        "\\N",
        "\\",
        "a\tb",
        "l1\nl2\r\n",
        "\b\f\v\x01\x7F",
        "\\t\\\\n",
        "PÃO € ção",
        "fim\\",
        std::string(100000, 'x'),
    };
    FBanco->Sql("CREATE TABLE t (id int, v text, r float8)");
    for (std::size_t i = 0; i < textos.size(); ++i) {
        const std::string valor =
            textos[i] ? "convert_from(decode('" + Hex(*textos[i]) + "', 'hex'), 'UTF8')" : "NULL";
        // Even ids store 1e-300, near the smallest normal magnitude; odd ids store the most
        // negative finite double. Both must round-trip exactly.
        FBanco->Sql("INSERT INTO t VALUES (" + std::to_string(i) + ", " + valor + ", " +
                    (i % 2 == 0 ? "1e-300" : "-1.7976931348623157e308") + ")");
    }
    auto& q = FDm.QueryProduto;
    q.SQL = {"SELECT id, v, r FROM t ORDER BY id"};
    q.Open(GetParam());
    // Next runs in the loop step, so each check sees row i.
    for (std::size_t i = 0; i < textos.size(); ++i, q.Next()) {
        SCOPED_TRACE(i);
        ASSERT_FALSE(q.Eof());
        EXPECT_EQ(q.FieldByName("id").AsInteger(), static_cast<int>(i));
        // AsString gives "" for both NULL and the empty text, so IsNull is what tells them apart.
        EXPECT_EQ(q.FieldByName("v").IsNull(), !textos[i]);
        EXPECT_EQ(q.FieldByName("v").AsString(), textos[i].value_or(""));
        EXPECT_EQ(q.FieldByName("r").AsFloat(), i % 2 == 0 ? 1e-300 : -1.7976931348623157e308);
    }
    EXPECT_TRUE(q.Eof());
}

// An error on a later row reaches the reader with the server's text, and the
// connection serves the next query.
TEST_P(ProdutoSource, ErroDoServidorNoMeioDasLinhas) {
    auto& q = FDm.QueryProduto;
    // 10 / (5000 - i) divides by zero at i = 5000, so the server fails partway, after 4999 good
    // rows.
    q.SQL = {"SELECT 10 / (5000 - i) AS n FROM generate_series(1, 10000) i"};
    int lidas = 0;
    EXPECT_THAT(
        [&] {
            for (q.Open(GetParam()); !q.Eof(); q.Next()) {
                ++lidas;
            }
        },
        ::testing::ThrowsMessage<EBancoDados>(HasSubstr("division by zero")));
    // At most 4999 rows can be counted; the error may arrive before the reader gets that far.
    EXPECT_LE(lidas, 4999);
    // The failed query is left closed, and the same connection must still run the next one.
    EXPECT_FALSE(q.Active());
    q.SQL = {"SELECT 7 AS a"};
    q.Open(GetParam());
    EXPECT_EQ(q.FieldByName("a").AsInteger(), 7);
}

// Both suites run each test twice, once per read mode.
INSTANTIATE_TEST_SUITE_P(Leituras, ProdutoSource,
                         ::testing::Values(Leitura::PorLinha, Leitura::Copia), NomeDaLeitura);
INSTANTIATE_TEST_SUITE_P(Leituras, Consulta, ::testing::Values(Leitura::PorLinha, Leitura::Copia),
                         NomeDaLeitura);

} // namespace
