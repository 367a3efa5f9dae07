// A load given one product at a time through one reused record: the same
// files and findings as the component's list, and nothing on disk before the
// load is concluded.
#include "cargabal/Formatacao.hpp"
#include "cargabal/GravacaoCarga.hpp"
#include "cargabal/ZADeCargaBal.hpp"
#include "comum/PastaTemporaria.hpp"

#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <map>
#include <stop_token>
#include <tuple>

namespace cargabal {
namespace {

namespace fs = std::filesystem;
using testes::LeArquivo;
using testes::PastaTemporaria;

// Product `i` of a load. Sets every member it ever sets, as a reader reusing
// one record must; auxiliary records repeat (some in other letter case),
// codes repeat, prices fall to zero and texts outgrow their fields, so that
// duplicates, keyboard lines and findings all take part.
void Preenche(TZADeCargaBalItem& p, int i) {
    p.Codigo = i % 7 == 6 ? i - 1 : i + 1;
    p.Descricao = i % 5 == 0 ? std::u16string(60, u'Ç') : u"PRODUTO " + Utf16(std::to_string(i));
    p.ValorVenda = Currency{i % 9 == 0 ? 0 : 1000 * (i + 1)};
    p.Tipo = i % 2 == 0 ? TZADeCargaBalTipoVenda::tpvPeso : TZADeCargaBalTipoVenda::tpvUnidade;
    p.Validade = static_cast<std::int16_t>(i % 40);
    const std::u16string grupo = Utf16(std::to_string(i % 4));
    p.Setor().Codigo = i % 4 + 1;
    p.Setor().Descricao = (i % 8 < 4 ? u"FRIOS " : u"frios ") + grupo;
    p.InformacaoExtra().Codigo = 0;
    p.InformacaoExtra().Receita = i % 3 == 0 ? u"" : u"Receita " + grupo;
    p.Nutricional().Codigo = i % 3 == 1 ? i % 4 + 1 : 0;
    p.Nutricional().Descricao = u"Porção " + grupo;
    p.Nutricional().Qtd = i % 4 * 10;
    p.Tara().Codigo = i % 2;
    p.Tara().Valor = Currency{150 * (i % 2)};
    p.Fornecedor().Codigo = static_cast<std::int16_t>(i % 3);
    p.Fornecedor().Descricao1 = u"Fornecedor " + grupo;
    p.Teclado().Tecla = i % 4 == 0 ? 0 : i;
}

struct Resultado {
    std::map<std::string, std::string> Arquivos;
    std::vector<Achado> Achados;
    bool operator==(const Resultado&) const = default;
};

Resultado Le(const TZADeCargaBal& c, const PastaTemporaria& pasta) {
    Resultado r;
    for (const auto& e : fs::directory_iterator(pasta.Caminho())) {
        r.Arquivos[e.path().filename().string()] = LeArquivo(e.path().string());
    }
    r.Achados = c.Achados();
    return r;
}

TEST(CargaEmGeracao, UmRegistroReaproveitadoGravaOMesmoQueALista) {
    constexpr int Quantos = 40;
    for (int m = 0; m < QuantidadeModelos; ++m) {
        const auto modelo = static_cast<TZADeCargaBalModelo>(m);
        SCOPED_TRACE(NomeEnumerador(modelo));
        PastaTemporaria daLista, doFluxo;
        TZADeCargaBal lista;
        lista.Modelo = modelo;
        for (int i = 0; i < Quantos; ++i) {
            Preenche(lista.Produtos().New(), i);
        }
        lista.GerarArquivos(daLista.Texto());

        TZADeCargaBal fluxo;
        fluxo.Modelo = modelo;
        CargaEmGeracao carga(fluxo, doFluxo.Texto());
        TZADeCargaBalItem item;
        for (int i = 0; i < Quantos; ++i) {
            Preenche(item, i);
            carga.Acrescenta(item);
        }
        EXPECT_EQ(carga.Quantidade(), Quantos);
        carga.Conclui();

        const Resultado esperado = Le(lista, daLista);
        ASSERT_FALSE(esperado.Arquivos.empty());
        EXPECT_FALSE(esperado.Achados.empty());
        EXPECT_EQ(Le(fluxo, doFluxo), esperado);
        EXPECT_EQ(fluxo.ArquivosGerados().size(), esperado.Arquivos.size());
    }
}

// Whatever stops a load before Conclui (bad input further on, a stop, a
// refusal, a missing folder) leaves the previous load as it was.
TEST(CargaEmGeracao, SoConcluiGravaEComAPastaConferidaNoFim) {
    PastaTemporaria pasta;
    testes::EscreveArquivo(pasta / "CADTXT.TXT", "anterior");
    TZADeCargaBal c;
    std::vector<std::tuple<std::u16string, int, int>> visto;
    c.OnProgresso = [&](const std::u16string& m, int a, int t) { visto.emplace_back(m, a, t); };
    TZADeCargaBalItem item;
    {
        CargaEmGeracao abandonada(c, pasta.Texto());
        for (int i = 0; i < 3; ++i) {
            Preenche(item, i);
            abandonada.Acrescenta(item);
        }
    }
    EXPECT_EQ(LeArquivo(pasta / "CADTXT.TXT"), "anterior");
    EXPECT_EQ(std::distance(fs::directory_iterator(pasta.Caminho()), fs::directory_iterator{}), 1);

    EXPECT_THAT([&] { CargaEmGeracao(c, pasta.Texto()).Conclui(); },
                ::testing::ThrowsMessage<EZADeCargaBal>(
                    "Não foram informados os produtos para a geração!"));
    CargaEmGeracao semPasta(c, pasta / "nao-existe");
    semPasta.Acrescenta(item);
    EXPECT_THAT([&] { semPasta.Conclui(); },
                ::testing::ThrowsMessage<EZADeCargaBal>("Diretorio informado não existe!"));

    std::stop_source parada;
    c.Interrupcao = parada.get_token();
    CargaEmGeracao interrompida(c, pasta.Texto());
    interrompida.Acrescenta(item);
    parada.request_stop();
    EXPECT_THROW(interrompida.Acrescenta(item), EInterrompido);
    c.Interrupcao = {};

    c.Estrito = true;
    CargaEmGeracao recusada(c, pasta.Texto());
    Preenche(item, 9); // price zero
    recusada.Acrescenta(item);
    EXPECT_THROW(recusada.Conclui(), ECargaRecusada);
    EXPECT_EQ(LeArquivo(pasta / "CADTXT.TXT"), "anterior");

    // Without a total given, the progress reports 0 as the total until the end.
    c.Estrito = false;
    visto.clear();
    CargaEmGeracao carga(c, pasta.Texto());
    Preenche(item, 1);
    item.Descricao = u"UM";
    carga.Acrescenta(item);
    carga.Conclui();
    const std::vector<std::tuple<std::u16string, int, int>> esperado = {
        {u"Iniciando a geração dos arquivos", 0, 0},
        {u"Gerando produto 000002 UM", 0, 0},
        {u"Terminado", 1, 1},
    };
    EXPECT_EQ(visto, esperado);
    EXPECT_NE(LeArquivo(pasta / "CADTXT.TXT"), "anterior");
}

} // namespace
} // namespace cargabal
