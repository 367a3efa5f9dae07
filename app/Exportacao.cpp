#include "app/Exportacao.hpp"

#include "app/Texto.hpp"
#include "cargabal/Formatacao.hpp"

#include <cstdint>
#include <limits>
#include <sstream>

namespace loja {

using cargabal::TZADeCargaBalModelo;
using cargabal::TZADeCargaBalTipoVenda;

std::optional<TZADeCargaBalModelo> ModeloDaMarca(std::string_view texto) {
    constexpr std::array<TZADeCargaBalModelo, Marcas.size()> modelos = {
        TZADeCargaBalModelo::modFilizola, TZADeCargaBalModelo::modToledo,
        TZADeCargaBalModelo::modUrano};
    for (std::size_t i = 0; i < Marcas.size(); ++i) {
        if (texto == Marcas[i]) {
            return modelos[i];
        }
    }
    return std::nullopt;
}

std::optional<std::string_view> MarcaSemCaixa(std::string_view texto) {
    for (std::string_view marca : Marcas) {
        if (IgualSemCaixa(marca, texto)) {
            return marca;
        }
    }
    return std::nullopt;
}

namespace {

std::int16_t Validade(const TConsulta& q, std::int32_t codigo) {
    const std::int64_t validade = q.FieldByName("validade").AsLargeInt();
    if (validade < std::numeric_limits<std::int16_t>::min() ||
        validade > std::numeric_limits<std::int16_t>::max()) {
        throw EExportacao("O produto " + std::to_string(codigo) + " tem validade " +
                          std::to_string(validade) +
                          ", fora do intervalo aceito pelas balanças (-32768 a 32767). "
                          "Nenhum arquivo foi gerado.");
    }
    return static_cast<std::int16_t>(validade);
}

cargabal::Currency Preco(const TConsulta& q, std::int32_t codigo, bool precoFuturo) {
    const char* coluna = precoFuturo ? "precofuturo" : "preco";
    const double valor = q.FieldByName(coluna).AsFloat();
    if (auto dinheiro = cargabal::Currency::DeDouble(valor)) {
        return *dinheiro;
    }
    std::ostringstream texto;
    texto << valor;
    throw EExportacao("O produto " + std::to_string(codigo) + " tem " + coluna + " " + texto.str() +
                      ", que não é um valor monetário válido. "
                      "Nenhum arquivo foi gerado.");
}

// Reads the columns of ColunasLidas and no other. The record may be the one
// of the previous row: every member a row or the generator sets is set here.
void PreencheItem(const TConsulta& q, bool precoFuturo, cargabal::TZADeCargaBalItem& item) {
    item.ModeloEtiqueta = 1;
    item.Tipo = q.FieldByName("unidademedida").AsString() == "KG"
                    ? TZADeCargaBalTipoVenda::tpvPeso
                    : TZADeCargaBalTipoVenda::tpvUnidade;
    item.Codigo = q.FieldByName("codproduto").AsInteger();
    item.Descricao = cargabal::Utf16(q.FieldByName("descricao").AsString());
    item.ValorVenda = Preco(q, item.Codigo, precoFuturo);
    item.Validade = Validade(q, item.Codigo);
    item.Setor().Codigo = 1;
    // The only member a walk settles; a new record starts from 0.
    item.InformacaoExtra().Codigo = 0;
}

} // namespace

TLinhasProdutos::TLinhasProdutos(TDM1& dm, bool precoFuturo)
    : FConsulta(dm.QueryProduto), FPrecoFuturo(precoFuturo) {
    FConsulta.Close();
    FConsulta.ParamByName("precofuturo").SetAsBoolean(precoFuturo);
    // The rows are read once, forward: as a copy they cost a fraction of a
    // result each.
    FConsulta.Open(TConsulta::TLeitura::Copia);
}

TLinhasProdutos::~TLinhasProdutos() {
    // Rows left unread (a refused row, a failed load) must not keep a
    // statement running on the server.
    FConsulta.Close();
}

void TLinhasProdutos::Envia(cargabal::CargaEmGeracao& carga) {
    cargabal::TZADeCargaBalItem item;
    for (FConsulta.First(); !FConsulta.Eof(); FConsulta.Next()) {
        PreencheItem(FConsulta, FPrecoFuturo, item);
        carga.Acrescenta(item);
    }
}

void CarregaProdutos(TDM1& dm, bool precoFuturo, cargabal::TZADeCargaBalItens& produtos) {
    produtos.Clear();
    TLinhasProdutos linhas(dm, precoFuturo);
    TConsulta& q = dm.QueryProduto;
    try {
        for (q.First(); !q.Eof(); q.Next()) {
            PreencheItem(q, precoFuturo, produtos.New());
        }
    } catch (...) {
        // A refused row leaves no half-filled list behind for the generator.
        produtos.Clear();
        throw;
    }
}

void ExportaProdutos(TDM1& dm, cargabal::TZADeCargaBal& gerador, bool precoFuturo,
                     const std::string& pasta) {
    TLinhasProdutos linhas(dm, precoFuturo);
    cargabal::CargaEmGeracao carga(gerador, pasta);
    linhas.Envia(carga);
    carga.Conclui();
}

std::optional<TAvisoAchados> AvisoDosAchados(const std::vector<cargabal::Achado>& achados) {
    constexpr std::size_t primeiros = 10;
    const std::size_t graves = cargabal::Conta(achados).Graves();
    if (graves == 0) {
        return std::nullopt;
    }
    TAvisoAchados aviso;
    aviso.Texto = "Atenção: " + std::to_string(graves) +
                  (graves == 1 ? " valor chegou" : " valores chegaram") +
                  " à balança diferente do cadastro:\n" +
                  cargabal::ListaGraves(achados, primeiros) +
                  "\n\nCorrija o cadastro: um código maior que o campo da balança deve ser "
                  "encurtado no cadastro, não pelo programa.";
    if (graves > primeiros) {
        aviso.Detalhes = cargabal::ListaGraves(achados, graves);
    }
    return aviso;
}

} // namespace loja
