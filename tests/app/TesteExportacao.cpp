// Rows of the product query becoming load records, and the rows the export
// refuses before writing anything.
#include "BancoTeste.hpp"
#include "app/Exportacao.hpp"
#include "cargabal/Formatacao.hpp"

#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <random>

namespace {

using cargabal::TZADeCargaBal;
using cargabal::TZADeCargaBalModelo;
using cargabal::TZADeCargaBalTipoVenda;
using loja::EExportacao;
using loja::TDM1;
using testes::BancoTeste;

class Exportacao : public ::testing::Test {
protected:
    void SetUp() override {
        // The database is created per test, and the data module's connection is pointed at it
        // below.
        EXIGE_POSTGRES();
        FBanco = std::make_unique<BancoTeste>();
        FBanco->Sql("INSERT INTO grupo VALUES (1, 'FRIOS');");
        FDm.ZConnection1.Server = BancoTeste::Host();
        FDm.ZConnection1.Username = BancoTeste::Usuario();
        FDm.ZConnection1.Database = FBanco->Nome();
        FDm.ZConnection1.SetConnected(true);
    }
    std::unique_ptr<BancoTeste> FBanco;
    TDM1 FDm;
    TZADeCargaBal FGerador;
};

TEST_F(Exportacao, CadaLinhaViraUmRegistroComOsCamposDaLoja) {
    FBanco->Sql(R"(INSERT INTO produto VALUES
        (10, 'QUEIJO PRATO', 39.9, 30, 1, 'KG', NULL, 41.5),
        (11, 'PÃO DE AÇÚCAR', 0.019, -3, 1, 'KU', false, 0),
        (12, NULL, NULL, NULL, 1, 'KU', false, 2.00005);)");
    struct Caso {
        bool PrecoFuturo;
        std::vector<std::int64_t> Precos;
    };
    // Prices are in ten-thousandths: 39.9 gives 399000, 0.019 gives 190 and NULL gives 0. With
    // PrecoFuturo the last column is read: 41.5 gives 415000, and product 11, whose value there is
    // 0, is expected to be absent, which leaves two items.
    for (const Caso& c : {Caso{false, {399000, 190, 0}}, Caso{true, {415000, 20000}}}) {
        SCOPED_TRACE(c.PrecoFuturo);
        loja::CarregaProdutos(FDm, c.PrecoFuturo, FGerador.Produtos());
        auto& p = FGerador.Produtos();
        ASSERT_EQ(p.Count(), static_cast<int>(c.Precos.size()));
        // Keyed by code because no row order is assumed.
        std::map<int, const cargabal::TZADeCargaBalItem*> porCodigo;
        for (int i = 0; i < p.Count(); ++i) {
            porCodigo[p.Items(i).Codigo] = &p.Items(i);
        }
        const auto& queijo = *porCodigo.at(10);
        EXPECT_EQ(queijo.Descricao, u"QUEIJO PRATO");
        EXPECT_EQ(queijo.Tipo, TZADeCargaBalTipoVenda::tpvPeso);
        EXPECT_EQ(queijo.Validade, 30);
        EXPECT_EQ(queijo.ModeloEtiqueta, 1);
        EXPECT_EQ(queijo.Setor().Codigo, 1);
        EXPECT_EQ(queijo.Lote, u"0"); // untouched defaults stay
        EXPECT_EQ(queijo.ValorVenda.Valor, c.Precos[0]);
        if (!c.PrecoFuturo) {
            const auto& pao = *porCodigo.at(11);
            EXPECT_EQ(pao.Descricao, u"PÃO DE AÇÚCAR");
            EXPECT_EQ(pao.Tipo, TZADeCargaBalTipoVenda::tpvUnidade);
            EXPECT_EQ(pao.Validade, -3);
            EXPECT_EQ(pao.ValorVenda.Valor, c.Precos[1]);
            const auto& nulo = *porCodigo.at(12);
            EXPECT_EQ(nulo.Descricao, u"");
            // NULL description, price and validity come through as empty text and zeros.
            EXPECT_EQ(nulo.ValorVenda.Valor, 0);
            EXPECT_EQ(nulo.Validade, 0);
        } else {
            // 2.00005 × 10000 is a tie: it goes to the even neighbour.
            EXPECT_EQ(porCodigo.at(12)->ValorVenda.Valor, c.Precos[1]);
        }
    }
}

TEST_F(Exportacao, ValidadeForaDe16BitsParaSemGravarNada) {
    struct Caso {
        int Validade;
        bool Aceita;
    };
    const Caso casos[] = {
        {32767, true}, {-32768, true}, {32768, false}, {-32769, false}, {100000, false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.Validade);
        testes::PastaTemporaria pasta;
        // Many rows after the refused one: the export must not leave them
        // pending on the server.
        FBanco->Sql(
            "DELETE FROM produto; INSERT INTO produto VALUES "
            "(1, 'A', 1, 5, 1, 'KG', NULL, 0), (77, 'B', 1, " +
            std::to_string(c.Validade) +
            ", 1, 'KG', NULL, 0); INSERT INTO produto (codproduto, descricao, codgrupo, "
            "unidademedida) SELECT i, 'C' || i, 1, 'KU' FROM generate_series(100, 30000) i;");
        if (c.Aceita) {
            // An accepted case writes exactly one file.
            loja::ExportaProdutos(FDm, FGerador, false, pasta.Texto());
            EXPECT_EQ(FGerador.ArquivosGerados().size(), 1u);
            continue;
        }
        EXPECT_THAT([&] { loja::ExportaProdutos(FDm, FGerador, false, pasta.Texto()); },
                    ::testing::ThrowsMessage<EExportacao>(
                        ::testing::AllOf(::testing::HasSubstr("produto 77"),
                                         ::testing::HasSubstr(std::to_string(c.Validade)))));
        // A refusal leaves the folder empty and the generator's list empty, and no query is left
        // running on the server, even though about 30000 rows followed the refused one.
        EXPECT_TRUE(std::filesystem::is_empty(pasta.Caminho()));
        EXPECT_EQ(FGerador.Produtos().Count(), 0);
        EXPECT_EQ(FBanco->ConsultasEmAndamento(), 0);
    }
}

// The rows go to the generator as they come: a refused row far into the
// catalogue still leaves the previous load in the folder as it was.
TEST_F(Exportacao, LinhaRecusadaNoFimDoCatalogoMantemACargaAnterior) {
    testes::PastaTemporaria pasta;
    // 90000 products, so the refused row in the second export comes only after most rows have
    // already reached the generator.
    FBanco->Sql("INSERT INTO produto (codproduto, descricao, preco, validade, codgrupo, "
                "unidademedida) SELECT i, 'P' || i, 1, 5, 1, 'KG' FROM generate_series(1, "
                "90000) i;");
    loja::ExportaProdutos(FDm, FGerador, false, pasta.Texto());
    ASSERT_EQ(FGerador.ArquivosGerados(), std::vector<std::string>{pasta / "CADTXT.TXT"});
    const std::string anterior = testes::LeArquivo(pasta / "CADTXT.TXT");
    // Each record takes 171 bytes, so the whole load is 15,390,000 bytes.
    ASSERT_EQ(anterior.size(), 90000u * 171);

    // Only the very last product gets a validity above 32767.
    FBanco->Sql("UPDATE produto SET validade = 40000 WHERE codproduto = 90000;");
    EXPECT_THAT([&] { loja::ExportaProdutos(FDm, FGerador, false, pasta.Texto()); },
                ::testing::ThrowsMessage<EExportacao>(::testing::HasSubstr("produto 90000")));
    // The previous load is byte for byte intact, and it is the only entry in the folder.
    EXPECT_EQ(testes::LeArquivo(pasta / "CADTXT.TXT"), anterior);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(pasta.Caminho()),
                            std::filesystem::directory_iterator{}),
              1);
    EXPECT_EQ(FGerador.Produtos().Count(), 0) << "the export holds no list of products";
    EXPECT_EQ(FBanco->ConsultasEmAndamento(), 0);
}

TEST_F(Exportacao, PrecoNaoNumericoParaComMensagem) {
    // PostgreSQL's numeric type accepts 'NaN', so the refusal comes from the export, naming the
    // product.
    FBanco->Sql("INSERT INTO produto VALUES (5, 'X', 'NaN', 1, 1, 'KG', NULL, 0);");
    testes::PastaTemporaria pasta;
    EXPECT_THAT([&] { loja::ExportaProdutos(FDm, FGerador, false, pasta.Texto()); },
                ::testing::ThrowsMessage<EExportacao>(::testing::HasSubstr("produto 5")));
    EXPECT_TRUE(std::filesystem::is_empty(pasta.Caminho()));
}

// A table locked by another transaction: a clear error once the limit is
// reached instead of a wait without end; the next export works again.
TEST_F(Exportacao, TabelaBloqueadaParaNoTempoLimite) {
    FBanco->Sql("INSERT INTO produto VALUES (5, 'X', 1, 1, 1, 'KG', NULL, 0);");
    FDm.ZConnection1.SetConnected(false);
    // A one-second limit, which the expected message repeats, so the blocked query is cancelled
    // quickly.
    FDm.ZConnection1.TempoLimiteConsulta = 1;
    testes::PastaTemporaria pasta;
    {
        // Another session holds an exclusive lock on produto until the end of this block.
        testes::TravaTabela trava(*FBanco, "produto");
        EXPECT_THAT([&] { loja::ExportaProdutos(FDm, FGerador, false, pasta.Texto()); },
                    ::testing::ThrowsMessage<loja::EBancoDados>(::testing::StartsWith(
                        "A consulta ao banco de dados passou do tempo limite de 1 s e foi "
                        "cancelada; uma tabela pode estar bloqueada por outra transação.")));
        EXPECT_TRUE(std::filesystem::is_empty(pasta.Caminho()));
    }
    // With the lock released, the same data module exports normally.
    loja::ExportaProdutos(FDm, FGerador, false, pasta.Texto());
    EXPECT_EQ(FGerador.ArquivosGerados().size(), 1u);
}

TEST(MarcasDaJanela, MapeamentoExatoEEscolhaSemCaixa) {
    // Mapping is exact: lowercase and empty names give nullopt, while MarcaSemCaixa ignores case
    // but not a trailing space.
    EXPECT_EQ(loja::ModeloDaMarca("Filizola"), TZADeCargaBalModelo::modFilizola);
    EXPECT_EQ(loja::ModeloDaMarca("Toledo"), TZADeCargaBalModelo::modToledo);
    EXPECT_EQ(loja::ModeloDaMarca("Urano"), TZADeCargaBalModelo::modUrano);
    EXPECT_EQ(loja::ModeloDaMarca("toledo"), std::nullopt);
    EXPECT_EQ(loja::ModeloDaMarca(""), std::nullopt);
    EXPECT_EQ(loja::MarcaSemCaixa("uRANO"), "Urano");
    EXPECT_EQ(loja::MarcaSemCaixa("Ramuza"), std::nullopt);
    EXPECT_EQ(loja::MarcaSemCaixa("Toledo "), std::nullopt);
}

// The short path for a row's text against the general conversion, over
// valid sequences of every length and the malformed ones (overlong, surrogate,
// past U+10FFFF, cut short, stray continuation), into a text already holding
// a longer value.
TEST(TextoDaLinha, Utf16ComoAConversaoGeral) {
    const std::vector<std::string> pedacos = {"a",
                                              "\xC3\xA7",
                                              "\xE2\x82\xAC",
                                              "\xF0\x9F\x98\x80",
                                              "\x80",
                                              "\xC0\x80",
                                              "\xED\xA0\x80",
                                              "\xF4\x90\x80\x80",
                                              "\xC3",
                                              "\xE2\x82",
                                              "\xFF",
                                              "\xDF\xBF",
                                              "\xEF\xBF\xBF",
                                              "\xF4\x8F\xBF\xBF",
                                              "\xE0\x9F\xBF",
                                              "\xF0\x8F\xBF\xBF",
                                              "\x7F"};
    // A fixed seed makes the 20000 inputs the same on every run, so a failure can be reproduced.
    std::mt19937 gerador(17);
    // The destination starts longer than any result (at most 7 pieces of at most 4 bytes each), so
    // leftover characters from an earlier value would show as a mismatch.
    std::u16string destino(300, u'x');
    for (int i = 0; i < 20000; ++i) {
        std::string texto;
        for (std::size_t n = gerador() % 8; n > 0; --n) {
            // Even iterations draw only from the first four pieces, odd ones from the whole list.
            texto += pedacos[gerador() % (i % 2 == 0 ? 4 : pedacos.size())];
        }
        loja::Utf16Em(texto, destino);
        // The reference is the general conversion; the failing input is printed so it can be
        // replayed.
        ASSERT_EQ(destino, cargabal::Utf16(texto)) << ::testing::PrintToString(texto);
    }
}

} // namespace
