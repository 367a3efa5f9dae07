// The record tables themselves: every fixed-length record is covered by its
// fields exactly, and the model table has its row for every model.
#include "cargabal/Escritas.hpp"
#include "cargabal/Modelos.hpp"
#include "cargabal/ZADeCargaBal.hpp"

#include <gtest/gtest.h>
#include <set>
#include <string>

namespace cargabal {
namespace {

// Every record that some model writes.
std::set<const Registro*> TodosOsRegistros() {
    // Distinct records across every model's plan; the set keys on the address, so a record shared
    // by several plans is kept once.
    std::set<const Registro*> r;
    for (const DescricaoModelo& d : TabelaModelos()) {
        for (const Passo& p : d.Plano->Passos) {
            r.insert(p.Registro);
        }
    }
    return r;
}

TEST(Layout, CamposCobremORegistroSemFalhaNemSobreposicao) {
    const auto registros = TodosOsRegistros();
    ASSERT_FALSE(registros.empty());
    for (const Registro* r : registros) {
        // Columns are 1-based. The first field must start at column 1 and each next field where
        // the previous one ended (Inicio + Largura), so a gap or an overlap shows up at the field
        // after it. Example: widths 4 and 6 must start at 1 and 5, leaving coluna at 11.
        int coluna = 1;
        for (const Campo& c : r->Campos) {
            EXPECT_EQ(c.Inicio, coluna) << r->Nome << ", campo " << c.Nome;
            EXPECT_GT(c.Largura, 0) << r->Nome << ", campo " << c.Nome;
            coluna = c.Inicio + c.Largura;
        }
        // After the loop coluna is one past the last column covered, so coluna - 1 is the width
        // the fields cover: with widths 4 and 6 that is 10, which must equal Tamanho. A record
        // with no fields leaves coluna at 1 and so needs Tamanho 0.
        EXPECT_EQ(coluna - 1, r->Tamanho) << r->Nome;
        // TamanhoDosCampos must give the same declared size as the column walk above.
        EXPECT_EQ(TamanhoDosCampos(*r), r->Tamanho) << r->Nome;
    }
}

// A line of a fixed-length record has its length whatever the values; the
// values here are longer than any field.
TEST(Layout, LinhaDeRegistroFixoTemOTamanhoDaTabela) {
    // Values at or near the limits of their types, and texts far longer than any field, so a field
    // can only keep the line at its size by cutting or padding.
    TZADeCargaBalItem p;
    p.Codigo = -2147483647;
    p.Descricao = std::u16string(1000, u'D');
    p.Lote = std::u16string(50, u'9');
    p.EAN13Fornecedor = std::u16string(50, u'8');
    p.ValorVenda = Currency{-9'000'000'000'000'000'000};
    p.Tara().Valor = Currency{9'000'000'000'000'000'000};
    p.Tara().TipoTara = 1;
    p.Nutricional().Sodio429 = -1e300;
    p.InformacaoExtra().Receita = std::u16string(1000, u'R');
    p.Teclado().Codigo_Teclado = 2147483647;
    for (const Registro* r : TodosOsRegistros()) {
        // Only fixed-length records are held to Tamanho; variable ones are skipped.
        if (!r->Variavel) {
            const std::u16string linha = LinhaDoRegistro(*r, Contexto{p, 123456, -99999});
            EXPECT_EQ(linha.size(), static_cast<std::size_t>(r->Tamanho)) << r->Nome;
        }
    }
}

TEST(Layout, UmaLinhaPorModeloNaOrdemDaEnumeracao) {
    // One row per enumerator, and the loop checks that row i describes enumerator i, so the table
    // is in the enumeration's order.
    ASSERT_EQ(TabelaModelos().size(), static_cast<std::size_t>(QuantidadeModelos));
    std::set<std::string_view> nomes;
    for (int i = 0; i < QuantidadeModelos; ++i) {
        const auto m = static_cast<TZADeCargaBalModelo>(i);
        const DescricaoModelo& d = DescricaoDe(m);
        EXPECT_EQ(d.Modelo, m);
        EXPECT_NE(d.Plano, nullptr) << d.Enumerador;
        // Looking the plan up again by what is written and the variant must give back the very
        // plan object the row stores.
        EXPECT_EQ(PlanoDaVariante(d.Escreve, d.Variante), d.Plano) << d.Enumerador;
        // The set keeps one copy of each name, so its size equals the model count at the end only
        // if no two rows share an enumerator name.
        nomes.insert(d.Enumerador);
        // Every list that the plan fills and the driver passes has a file name.
        for (int lista = 0; lista < QuantidadeListas; ++lista) {
            // preenchida is true when some step of the plan writes into this list.
            bool preenchida = false;
            for (const Passo& p : d.Plano->Passos) {
                preenchida = preenchida || p.Lista == lista;
            }
            // passada is true when one of the row's optional list roles converts to this list
            // index; empty roles are skipped.
            const bool passada = [&] {
                for (const auto& papel : d.Listas) {
                    if (papel && static_cast<int>(*papel) == lista) {
                        return true;
                    }
                }
                return false;
            }();
            // An implication: a file name is required only for a list that is both filled and
            // passed; any other list passes whatever its name.
            EXPECT_TRUE(!(preenchida && passada) ||
                        !d.Arquivos[static_cast<std::size_t>(lista)].empty())
                << d.Enumerador << ", lista " << lista;
        }
    }
    EXPECT_EQ(nomes.size(), static_cast<std::size_t>(QuantidadeModelos));
    // One past the last enumerator must throw out_of_range rather than read past the table.
    EXPECT_THROW(DescricaoDe(static_cast<TZADeCargaBalModelo>(QuantidadeModelos)),
                 std::out_of_range);
}

TEST(Layout, ArquivosDoModeloNaOrdemDeGravacao) {
    // Files come back in the order they are written, each with the records it holds.
    const auto arquivos = ArquivosDoModelo(TZADeCargaBalModelo::modToledoMGV6);
    std::vector<std::string_view> nomes;
    for (const auto& a : arquivos) {
        nomes.push_back(a.Nome);
    }
    EXPECT_EQ(nomes, (std::vector<std::string_view>{"ITENSMGV.TXT", "DEPTO.TXT", "TXINFO.TXT",
                                                    "INFNUTRI.TXT", "TARA.TXT", "TXFORN.TXT",
                                                    "FRACIONA.TXT", "CAMPEXT1.TXT", "CAMPEXT2.TXT",
                                                    "CONSERVA.TXT", "TXTECLAS.TXT"}));
    // The keyboard lines go in front of the key lines.
    EXPECT_EQ(arquivos.back().Registros,
              (std::vector<const Registro*>{&RegistroTecladoMGV, &RegistroTeclaMGV}));
    // Urano writes a single file that holds four records.
    const auto urano = ArquivosDoModelo(TZADeCargaBalModelo::modUrano);
    ASSERT_EQ(urano.size(), 1u);
    EXPECT_EQ(urano[0].Registros.size(), 4u);
}

TEST(Layout, OrigemDosCampos) {
    // OrigemDoCampo tells where a field's value comes from: a member path, a mapping of
    // enumerators to codes, or a constant, with a control byte escaped and a run of one repeated
    // character told as a count.
    EXPECT_EQ(OrigemDoCampo(RegistroItemMGV6.Campos[0]), "Setor.Codigo");
    EXPECT_EQ(OrigemDoCampo(RegistroItemMGV6.Campos[1]),
              "Tipo como código: tpvPeso \"0\", tpvUnidade \"1\", tpvEAN13 \"2\", "
              "tpvEAN13Und \"5\"");
    EXPECT_EQ(OrigemDoCampo(RegistroProdutoUrano.Campos[1]), "constante \"\\x02\"");
    EXPECT_EQ(OrigemDoCampo(RegistroTeclaMGV.Campos.back()), "constante: 255 vezes \" \"");
}

} // namespace
} // namespace cargabal
