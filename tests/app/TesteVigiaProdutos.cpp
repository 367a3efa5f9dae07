// What the always-current export relies on in the database: the digest sees
// every change of what the export reads and nothing else, the digest and the
// rows share one snapshot, and listening survives a lost connection.
#include "BancoTeste.hpp"
#include "app/Exportacao.hpp"
#include "app/VigiaProdutos.hpp"

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <poll.h>

namespace {

using loja::ResumoProdutos;
using loja::TDM1;
using loja::TResumoProdutos;
using testes::BancoTeste;

// Truncates and refills both tables. Products 1 and 3 are KG in group 1 with inativo NULL, 2 is KU
// in group 2, and 4 is inactive. Only 3 has a positive precofuturo.
constexpr const char* Catalogo = R"(
    TRUNCATE produto, grupo;
    INSERT INTO grupo VALUES (1, 'FRIOS'), (2, 'PADARIA');
    INSERT INTO produto VALUES
      (1, 'QUEIJO', 39.9, 30, 1, 'KG', NULL, 0),
      (2, 'PÃO', 0.5, 1, 2, 'KU', false, 0.75),
      (3, 'PRESUNTO', 29.9, 20, 1, 'KG', NULL, 31.5),
      (4, 'INATIVO', 9.9, 5, 1, 'KG', true, 1.0);)";

// Fills in the connection but leaves it closed; the code under test opens it.
class VigiaProdutos : public ::testing::Test {
protected:
    void SetUp() override {
        EXIGE_POSTGRES();
        FBanco = std::make_unique<BancoTeste>();
        FBanco->Sql(Catalogo);
        FDm.ZConnection1.Server = BancoTeste::Host();
        FDm.ZConnection1.Username = BancoTeste::Usuario();
        FDm.ZConnection1.Database = FBanco->Nome();
    }
    // Ends the backend behind the data module's own connection, found by the pid libpq reports for
    // its handle.
    void DerrubaConexao() {
        FBanco->Sql("SELECT pg_terminate_backend(" +
                    std::to_string(PQbackendPID(FDm.ZConnection1.Handle())) + ")");
    }
    std::unique_ptr<BancoTeste> FBanco;
    TDM1 FDm;
};

TEST_F(VigiaProdutos, ResumoMudaComTudoQueAExportacaoLeESoComIsso) {
    struct Caso {
        const char* Nome;
        const char* Sql;
        bool PrecoFuturo;
        bool Muda;
    };
    // Each case gives the change and whether the digest must move. The digest must tell apart
    // adjacent doubles (39.9 and the next one up), swapped prices and NULL versus empty text. It
    // must ignore rows the export leaves out: inactive products, lowercase units, and prices of
    // products without a future price when the future price is asked for. It must also ignore
    // group names, unread columns and physical row order.
    const Caso casos[] = {
        {"preço", "UPDATE produto SET preco = 41.9 WHERE codproduto = 1", false, true},
        {"preço no último dígito do double",
         "UPDATE produto SET preco = 39.900000000000006 WHERE codproduto = 1", false, true},
        {"preços trocados entre dois produtos",
         "UPDATE produto SET preco = CASE codproduto WHEN 1 THEN 29.9 ELSE 39.9 END "
         "WHERE codproduto IN (1, 3)",
         false, true},
        {"preço futuro", "UPDATE produto SET precofuturo = 0.8 WHERE codproduto = 2", true, true},
        {"descrição", "UPDATE produto SET descricao = 'QUEIJO PRATO' WHERE codproduto = 1", false,
         true},
        {"descrição vazia em vez de nula", "UPDATE produto SET descricao = NULL;", false, true},
        {"validade", "UPDATE produto SET validade = 31 WHERE codproduto = 1", false, true},
        {"unidade", "UPDATE produto SET unidademedida = 'KG' WHERE codproduto = 2", false, true},
        {"inativado", "UPDATE produto SET inativo = true WHERE codproduto = 2", false, true},
        {"reativado", "UPDATE produto SET inativo = NULL WHERE codproduto = 4", false, true},
        {"grupo inexistente", "UPDATE produto SET codgrupo = 9 WHERE codproduto = 2", false, true},
        {"grupo removido", "DELETE FROM grupo WHERE codgrupo = 2", false, true},
        {"produto novo", "INSERT INTO produto VALUES (5, 'QUEIJO', 39.9, 30, 1, 'KG', NULL, 0)",
         false, true},
        {"produto removido", "DELETE FROM produto WHERE codproduto = 3", false, true},
        {"catálogo vazio", "DELETE FROM produto", false, true},
        // What the export does not read.
        {"outro grupo", "UPDATE produto SET codgrupo = 1 WHERE codproduto = 2", false, false},
        {"nome do grupo", "UPDATE grupo SET nomegrupo = 'LATICÍNIOS' WHERE codgrupo = 1", false,
         false},
        {"produto inativo", "UPDATE produto SET preco = 1 WHERE codproduto = 4", false, false},
        {"linhas regravadas em outra ordem", "UPDATE produto SET preco = preco", false, false},
        {"coluna que a consulta não lê",
         "ALTER TABLE produto ADD COLUMN estoque int; UPDATE produto SET estoque = 7", false,
         false},
        {"preço de quem não tem preço futuro, pedido o futuro",
         "UPDATE produto SET preco = 41.9 WHERE codproduto = 1", true, false},
        {"unidade em minúsculas fora da consulta",
         "UPDATE produto SET unidademedida = 'kg', preco = 1 WHERE codproduto = 4", false, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.Nome);
        // Resets the table shape and rows before each case, so earlier cases, such as the added
        // estoque column, do not leak. Raising client_min_messages hides the notice DROP COLUMN IF
        // EXISTS gives when the column is absent.
        FBanco->Sql(std::string("SET client_min_messages = warning;"
                                "ALTER TABLE produto DROP COLUMN IF EXISTS estoque;") +
                    Catalogo);
        const TResumoProdutos antes = ResumoProdutos(FDm, c.PrecoFuturo);
        // Two readings with no change must match, or every change case would pass trivially.
        EXPECT_EQ(ResumoProdutos(FDm, c.PrecoFuturo), antes) << "stable without a change";
        FBanco->Sql(c.Sql);
        const TResumoProdutos depois = ResumoProdutos(FDm, c.PrecoFuturo);
        EXPECT_EQ(depois != antes, c.Muda) << antes.Soma << " " << depois.Soma;
    }
}

// A change committed between the digest and the reading of the rows must not
// reach the files under the older digest.
TEST_F(VigiaProdutos, ResumoELinhasDoMesmoInstantaneo) {
    cargabal::TZADeCargaBalItens produtos;
    // The snapshot opens before the digest. The update committed by the other session afterwards
    // must stay invisible to CarregaProdutos until Confirma.
    loja::TInstantaneo instantaneo(FDm.ZConnection1);
    const TResumoProdutos resumo = ResumoProdutos(FDm, false);
    FBanco->Sql("UPDATE produto SET preco = 41.9 WHERE codproduto = 1");
    loja::CarregaProdutos(FDm, false, produtos);
    instantaneo.Confirma();
    // Three rows: product 4 is inactive.
    ASSERT_EQ(produtos.Count(), 3);
    for (int i = 0; i < produtos.Count(); ++i) {
        if (produtos.Items(i).Codigo == 1) {
            // The old price 39.9 held as 399000, a scale of 10000, shows the rows came from the
            // snapshot and not from the later 41.9.
            EXPECT_EQ(produtos.Items(i).ValorVenda.Valor, 399000);
        }
    }
    // After Confirma, a new digest sees the update.
    EXPECT_NE(ResumoProdutos(FDm, false), resumo);
}

// The query reconnects by itself when the server drops the connection; rows
// read on the new connection are not of the snapshot, and confirming says so.
TEST_F(VigiaProdutos, ConexaoRefeitaNoMeioNaoPassaPorInstantaneo) {
    cargabal::TZADeCargaBalItens produtos;
    loja::TInstantaneo instantaneo(FDm.ZConnection1);
    ResumoProdutos(FDm, false);
    // Dropped inside the snapshot: loading still succeeds on a new connection, but Confirma must
    // report that the rows were not of the snapshot.
    DerrubaConexao();
    loja::CarregaProdutos(FDm, false, produtos);
    EXPECT_THROW(instantaneo.Confirma(), loja::EBancoDados);

    // A connection dropped while idle is made anew when the next one begins.
    DerrubaConexao();
    loja::TInstantaneo outro(FDm.ZConnection1);
    ResumoProdutos(FDm, false);
    EXPECT_NO_THROW(outro.Confirma());
}

bool EsperaAviso(loja::TEscuta& escuta) {
    // Up to 500 polls of 20 ms each, about ten seconds. Consome is only asked once the socket is
    // readable.
    for (int i = 0; i < 500; ++i) {
        pollfd fd{escuta.Socket(), POLLIN, 0};
        if (::poll(&fd, 1, 20) > 0 && escuta.Consome()) {
            return true;
        }
    }
    return false;
}

TEST_F(VigiaProdutos, EscutaOCanalExatoERefazDepoisDeCair) {
    loja::TEscuta escuta(FDm.ZConnection1, "Canal Teste");
    EXPECT_TRUE(escuta.Garante());
    EXPECT_FALSE(escuta.Garante()) << "same connection: nothing to do";
    EXPECT_FALSE(escuta.Consome());
    // Channel names keep their case: 'canal teste' is another channel and must not count.
    FBanco->Sql("SELECT pg_notify('canal teste', '')"); // another channel
    FBanco->Sql("SELECT pg_notify('Canal Teste', '')");
    EXPECT_TRUE(EsperaAviso(escuta));
    EXPECT_FALSE(escuta.Consome()) << "each notification counts once";

    DerrubaConexao();
    EXPECT_TRUE(EsperaAviso(escuta)) << "a lost connection also calls for a check";
    // After the loss the socket is -1 until Garante connects and listens again. The quoted NOTIFY
    // name keeps the exact case.
    EXPECT_EQ(escuta.Socket(), -1);
    EXPECT_TRUE(escuta.Garante()) << "listens again on the new connection";
    FBanco->Sql("NOTIFY \"Canal Teste\"");
    EXPECT_TRUE(EsperaAviso(escuta));
}

} // namespace
