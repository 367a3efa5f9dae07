// The load records and the enumerations of their values: what every writer,
// formatter and reader of load files shares, without the generator itself.
#pragma once

#include "cargabal/Currency.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace cargabal {

enum class TZADeCargaBalModelo : int {
    modFilizola = 0,
    modToledo = 1,
    modUrano = 2,
    modUranoS = 3,
    modToledoMGV5 = 4,
    modToledoMGV6 = 5,
    modToledoMGV7 = 6,
    modUranoURF32 = 7,
    modRamuza = 8,
    modToledoMGV5Ver1 = 9,
    modTriunfoRdc429 = 10,
};
// Matches the eleven models numbered 0 to 10 above; a new model needs this raised too.
inline constexpr int QuantidadeModelos = 11;

// These enumerations number their values consecutively from 0, so inserting one in the middle
// renumbers every later value.
enum class TZADeCargaBalTipoVenda : int { tpvPeso = 0, tpvUnidade, tpvEAN13, tpvEAN13Und };
enum class TZADeCargaBalTipoValidade : int { tpvDias = 0, tpvMeses };
enum class TZADeCargaBalNutriUndPorcao : int { tpGramas = 0, tpMililitros, tpUnidades };
enum class TZADECargaBalNutriUndPorcao429 : int { tpGramas429 = 0, tpMililitros429 };
enum class TZADeCargaBalNutriPartdecimal : int {
    tpPara0 = 0,
    tpPara14,
    tpPara13,
    tpPara12,
    tpPara23,
    tpPara34
};
enum class TZADeCargaBalNutriPartdecimal429 : int {
    tpPara0_429 = 0,
    tpPara14_429,
    tpPara13_429,
    tpPara12_429,
    tpPara23_429,
    tpPara34_429
};
enum class TZADeCargaBalNutriMedCaseira : int {
    tpColherSopa = 0,
    tpColherCafe,
    tpColherCha,
    tpXicara,
    tpDeXicara,
    tpUnidade,
    tpPacote,
    tpFatia,
    tpFatiaFina,
    tpPedaco,
    tpFolha,
    tpPao,
    tpBiscoito,
    tpBisnaguinha,
    tpDisco,
    tpCopo,
    tpPorcao,
    tpTablete,
    tpSache,
    tpAlmodega,
    tpBife,
    tpFile,
    tpConcha,
    tpBala,
    tpPratoFundo,
    tpPitada,
    tpLata
};
// Lists the same measures in the same order as TZADeCargaBalNutriMedCaseira and adds
// tpXicaraCha429 and tpPratoRaso429 at the end, so values up to tpLata429 keep matching numbers.
enum class TZADeCargaBalNutriMedCaseira429 : int {
    tpColherSopa429 = 0,
    tpColherCafe429,
    tpColherCha429,
    tpXicara429,
    tpDeXicara429,
    tpUnidade429,
    tpPacote429,
    tpFatia429,
    tpFatiaFina429,
    tpPedaco429,
    tpFolha429,
    tpPao429,
    tpBiscoito429,
    tpBisnaguinha429,
    tpDisco429,
    tpCopo429,
    tpPorcao429,
    tpTablete429,
    tpSache429,
    tpAlmodega429,
    tpBife429,
    tpFile429,
    tpConcha429,
    tpBala429,
    tpPratoFundo429,
    tpPitada429,
    tpLata429,
    tpXicaraCha429,
    tpPratoRaso429
};
enum class TZADeAboutInfo : int { ZADeAbout = 0 };

// Codigo 0 or below means the product has no department: TemSetor asks for a code above 0 before a
// department line is written.
struct TZADeCargaBalSetor {
    std::int32_t Codigo = 0;
    std::u16string Descricao;
};

// Codigo may be rewritten by AcertaCodigoInformacao, which measures Receita in UTF-16 units, not
// characters.
struct TZADeCargaBalInformacaoExtra {
    std::int32_t Codigo = 0;
    std::u16string Observacao;
    std::u16string Receita;
};

// ValorMaximoTara is written only when TipoTara is 1; for any other type the long tare line
// carries 0 in its place.
struct TZADeCargaBalTaras {
    std::int32_t Codigo = 0;
    std::u16string Descricao;
    Currency Valor;
    std::int32_t TipoTara = 0;
    Currency ValorMaximoTara;
};

// Codigo is 16-bit here and in the next four records, against 32-bit codes elsewhere; the MGV
// files give it four digits.
struct TZADeCargaBalFornecedor {
    std::int16_t Codigo = 0;
    std::u16string Observacao;
    std::u16string Descricao1, Descricao2, Descricao3, Descricao4, Descricao5;
};

struct TZADeCargaBalFracionador {
    std::int16_t Codigo = 0;
    std::u16string Observacao;
    std::u16string Descricao1, Descricao2, Descricao3;
};

struct TZADeCargaBalConservacao {
    std::int16_t Codigo = 0;
    std::u16string Observacao;
    std::u16string Descricao1, Descricao2, Descricao3;
};

struct TZADeCargaBalExtra1 {
    std::int16_t Codigo = 0;
    std::u16string Observacao;
    std::u16string Linha2, Linha3, Linha1, Linha4, Linha5;
};

// Observacao comes before Codigo here but after it in Extra1, so brace-initializing the two
// records by position takes their values in different orders.
struct TZADeCargaBalExtra2 {
    std::u16string Observacao;
    std::int16_t Codigo = 0;
    std::u16string Linha2, Linha3, Linha1, Linha4, Linha5;
};

// Tecla 0 means no key, and then neither key nor keyboard line is written for the product.
// Pagina_Teclado and Codigo_Teclado start at 1, so a key set alone goes to keyboard 1, page 1.
struct TZadeCargaBalTeclado {
    std::int32_t Tecla = 0;
    std::int32_t Pagina_Teclado = 1;
    std::int32_t Codigo_Teclado = 1;
};

// Nutrition facts: the older layouts' values, then the RDC 429 group.
class TZADeCargaBalNutricional {
public:
    TZADeCargaBalNutricional() { Limpar(); }

    // Resets the older group; Descricao and the RDC 429 group stay.
    void Limpar();

    // Above 0 a nutrition line is written, and the item line carries this code at column 79 (MGV5,
    // MGV6) or 78 (MGV5 version 1).
    std::int32_t Codigo = 0;
    std::u16string Descricao;
    std::int32_t Qtd = 0;
    TZADeCargaBalNutriUndPorcao UndPorcao = TZADeCargaBalNutriUndPorcao::tpGramas;
    std::int32_t PartInteira = 0;
    TZADeCargaBalNutriPartdecimal PartDecimal = TZADeCargaBalNutriPartdecimal::tpPara0;
    TZADeCargaBalNutriMedCaseira MedCaseira = TZADeCargaBalNutriMedCaseira::tpColherSopa;
    std::int32_t ValorEnergetico = 0;
    Currency Carboidrato, Proteina, GorduraTotal, GorduraSaturada, GorduraTrans, Fibra, Sodio;

    bool QtdeAutomaticaPorcao429 = false;
    std::int32_t QtdePorcEmb429 = 0;
    std::int32_t PartIntMedidaCaseira429 = 0;
    std::int32_t QtdePorcao429 = 0;
    TZADeCargaBalNutriMedCaseira429 MedCaseira429 =
        TZADeCargaBalNutriMedCaseira429::tpColherSopa429;
    double FibraAlimentar429 = 0;
    double AcucaresAdicionados429 = 0;
    double Lactose429 = 0;
    std::int32_t AltoSodio429 = 0;
    std::int32_t ValorEnergetico429 = 0;
    double AcucaresTotais429 = 0;
    std::int32_t AltoGordura429 = 0;
    double GordurasTrans429 = 0;
    // Carboidrato429 is Currency while its neighbours are double; both are written with one
    // decimal in the RDC 429 block.
    Currency Carboidrato429;
    double Proteinas429 = 0;
    std::int32_t AltoAcucar429 = 0;
    double GordurasTotais429 = 0;
    double Sodio429 = 0;
    double Galactose429 = 0;
    double GordurasSaturadas429 = 0;
    TZADECargaBalNutriUndPorcao429 UndPorcao429 = TZADECargaBalNutriUndPorcao429::tpGramas429;
    TZADeCargaBalNutriPartdecimal429 PartDecMedidaCaseira429 =
        TZADeCargaBalNutriPartdecimal429::tpPara0_429;
    // Written as the one-digit print flag at column 111 of the MGV7 nutrition line; Triunfo's line
    // ends before it.
    std::int32_t ImprimeLactoseGalactose = 0;
    // The Estendido values are written with two decimals in five columns of the MGV7 record, where
    // the plain 429 values take one decimal.
    double ProteinasEstendido429 = 0;
    double GordurasTotaisEstendido429 = 0;
    double AcucaresAdicionadosEstendido429 = 0;
    double AcucaresTotaisEstendido429 = 0;
};

// One product of a load. Plain values are public members; the ten sub-records
// live inside the item (one allocation per product, not eleven) and are
// reached through accessors, so that an item never lacks one.
class TZADeCargaBalItem {
public:
    TZADeCargaBalItem();
    ~TZADeCargaBalItem();
    // Deleting the copy operations also leaves the item without a move constructor, so an item is
    // neither copied nor moved; the list holds it through unique_ptr.
    TZADeCargaBalItem(const TZADeCargaBalItem&) = delete;
    TZADeCargaBalItem& operator=(const TZADeCargaBalItem&) = delete;

    Currency ValorVenda;
    std::int16_t ModeloEtiqueta = 0;
    std::u16string Descricao;
    // Also the recipe code that AcertaCodigoInformacao falls back to, and the number MGV5 version
    // 1 writes where the other MGV layouts put the information code.
    std::int32_t Codigo = 0;
    TZADeCargaBalTipoVenda Tipo = TZADeCargaBalTipoVenda::tpvPeso;
    std::int16_t Validade = 0;
    // Defaults to "0"; the MGV item lines right-align it in 12 columns filled with '0', so the
    // default writes twelve zeros.
    std::u16string Lote = u"0";
    TZADeCargaBalTipoValidade TipoValidade = TZADeCargaBalTipoValidade::tpvDias;
    std::int32_t CodigoTexto1 = 0;
    std::int32_t CodigoTexto2 = 0;
    std::int32_t CodigoTexto3 = 0;
    std::int32_t CodigoInfoNutr = 0;
    std::int32_t CodigoTara = 0;
    std::int16_t CodigoFornecedor = 0;
    std::int16_t CodigoFracionador = 0;
    std::int16_t CodigoConservacao = 0;
    // Only the first digit reaches the MGV item line: 1 writes "1", and 12 would also write "1".
    std::int16_t ImpValidade = 1;
    std::int16_t ImpEmbalagem = 1;
    std::u16string EAN13Fornecedor;
    std::int16_t CodigoExtra1 = 0;
    std::int16_t CodigoExtra2 = 0;

    // The accessors return references to members held inside the item, so they never yield null
    // and stay valid as long as the item does.
    TZADeCargaBalSetor& Setor() { return FSetor; }
    const TZADeCargaBalSetor& Setor() const { return FSetor; }
    TZADeCargaBalNutricional& Nutricional() { return FNutricional; }
    const TZADeCargaBalNutricional& Nutricional() const { return FNutricional; }
    TZADeCargaBalTaras& Tara() { return FTara; }
    const TZADeCargaBalTaras& Tara() const { return FTara; }
    TZADeCargaBalFornecedor& Fornecedor() { return FFornecedor; }
    const TZADeCargaBalFornecedor& Fornecedor() const { return FFornecedor; }
    TZADeCargaBalFracionador& Fracionador() { return FFracionador; }
    const TZADeCargaBalFracionador& Fracionador() const { return FFracionador; }
    TZADeCargaBalConservacao& Conservacao() { return FConservacao; }
    const TZADeCargaBalConservacao& Conservacao() const { return FConservacao; }
    TZADeCargaBalExtra1& Extra1() { return FExtra1; }
    const TZADeCargaBalExtra1& Extra1() const { return FExtra1; }
    TZADeCargaBalExtra2& Extra2() { return FExtra2; }
    const TZADeCargaBalExtra2& Extra2() const { return FExtra2; }
    TZADeCargaBalInformacaoExtra& InformacaoExtra() { return FInformacaoExtra; }
    const TZADeCargaBalInformacaoExtra& InformacaoExtra() const { return FInformacaoExtra; }
    TZadeCargaBalTeclado& Teclado() { return FTeclado; }
    const TZadeCargaBalTeclado& Teclado() const { return FTeclado; }

    // Assigning a sub-record moves its value into the item; a null record is
    // refused.
    void SetSetor(std::unique_ptr<TZADeCargaBalSetor> v);
    void SetNutricional(std::unique_ptr<TZADeCargaBalNutricional> v);
    void SetTara(std::unique_ptr<TZADeCargaBalTaras> v);
    void SetFornecedor(std::unique_ptr<TZADeCargaBalFornecedor> v);
    void SetFracionador(std::unique_ptr<TZADeCargaBalFracionador> v);
    void SetConservacao(std::unique_ptr<TZADeCargaBalConservacao> v);
    void SetExtra1(std::unique_ptr<TZADeCargaBalExtra1> v);
    void SetExtra2(std::unique_ptr<TZADeCargaBalExtra2> v);
    void SetInformacaoExtra(std::unique_ptr<TZADeCargaBalInformacaoExtra> v);
    void SetTeclado(std::unique_ptr<TZadeCargaBalTeclado> v);

    // Settles InformacaoExtra().Codigo for the models that link a product to
    // its recipe by code, and returns it.
    std::int32_t CodigoInformacaoExtra(TZADeCargaBalModelo Modelo);
    // The settling itself: no recipe (under three characters) gives 0, and a
    // recipe without a code takes the product's code.
    std::int32_t AcertaCodigoInformacao();

private:
    // Held by value, so each new item starts with every sub-record default-constructed, codes 0
    // and Tecla 0, and writes no auxiliary line until one is filled.
    TZADeCargaBalSetor FSetor;
    TZADeCargaBalNutricional FNutricional;
    TZADeCargaBalTaras FTara;
    TZADeCargaBalFornecedor FFornecedor;
    TZADeCargaBalFracionador FFracionador;
    TZADeCargaBalConservacao FConservacao;
    TZADeCargaBalExtra1 FExtra1;
    TZADeCargaBalExtra2 FExtra2;
    TZADeCargaBalInformacaoExtra FInformacaoExtra;
    TZadeCargaBalTeclado FTeclado;
};

// Ordered list that owns its load records.
class TZADeCargaBalItens {
public:
    // Appends a default item and returns it; the list keeps ownership.
    TZADeCargaBalItem& New();
    // std::out_of_range outside 0..Count-1.
    TZADeCargaBalItem& Items(int Index);
    const TZADeCargaBalItem& Items(int Index) const;
    // Puts Item at Index and destroys the record that was there.
    void SetItems(int Index, std::unique_ptr<TZADeCargaBalItem> Item);
    // The size is cast to int to match the int indexes of Items and SetItems.
    int Count() const { return static_cast<int>(FItens.size()); }
    // Destroys every item, so references from New or Items no longer refer to anything.
    void Clear() { FItens.clear(); }

private:
    void ValidaIndice(int Index) const;
    // Items sit behind unique_ptr, so growing the vector moves pointers, not items, and earlier
    // references stay valid.
    std::vector<std::unique_ptr<TZADeCargaBalItem>> FItens;
};

} // namespace cargabal
