// The Toledo MGV file set: item lines of every variant and the auxiliary
// records, and the plans of MGV5 version 1, MGV5, MGV6, MGV7 and Triunfo.
#include "cargabal/Escritas.hpp"
#include "cargabal/Formatacao.hpp"
#include "cargabal/LeituraCampos.hpp"

namespace cargabal {

namespace {

using namespace campo;

// ---- Computed values ------------------------------------------------------

// The maximum only means something for tare type 1.
ValorCampo MaximoTara(const Contexto& c, std::u16string&) {
    // Example: TipoTara 1 with ValorMaximoTara 1.250 passes 1.250 on; TipoTara 0 or 2 with the
    // same maximum passes 0. rascunho is left untouched.
    ValorCampo v;
    v.Tipo = ValorCampo::Tipo::Moeda;
    const TZADeCargaBalTaras& t = c.Item.Tara();
    v.Moeda = t.TipoTara == 1 ? t.ValorMaximoTara : Currency{};
    return v;
}

// The text is built in the caller's rascunho buffer and then given to v.Texto; for Codigo_Teclado
// 3 it is "TECLADO 3", which the keyboard line left-aligns and fills with blanks to 100 columns.
ValorCampo NomeTeclado(const Contexto& c, std::u16string& rascunho) {
    rascunho = u"TECLADO " + InteiroParaTexto(c.Item.Teclado().Codigo_Teclado);
    ValorCampo v;
    v.Tipo = ValorCampo::Tipo::Texto;
    v.Texto = rascunho;
    return v;
}

// ---- Item lines -------------------------------------------------------------

// Columns 1 to 68, the same in every MGV item layout.
constexpr auto InicioItem = std::to_array<Campo>({
    Inteiro(1, 2, "Setor.Codigo"),
    Codigo(3, 1, "Tipo", codigos::TipoVenda),
    Inteiro(4, 6, "Codigo"),
    Valor(10, 6, 2, "ValorVenda"),
    Inteiro(16, 3, "Validade"),
    Texto(19, 50, "Descricao"),
});

// Columns 69 to 126 of the MGV5 and MGV6 item lines.
constexpr auto MeioItem = std::to_array<Campo>({
    CodigoInformacao(69, 6),
    Preenche(75, 4, "Reservado", u'0'),
    Inteiro(79, 6, "Nutricional.Codigo"),
    // The printing indicators are one character: the first of their digits.
    InteiroEsquerda(85, 1, "ImpValidade"),
    InteiroEsquerda(86, 1, "ImpEmbalagem"),
    Inteiro(87, 4, "CodigoFornecedor"),
    TextoDireita(91, 12, "Lote", u'0'),
    Preenche(103, 11, "Reservado", u'0'),
    Preenche(114, 1, "Reservado", u'0'),
    Preenche(115, 4, "Reservado", u'0'),
    Inteiro(119, 4, "CodigoTara"),
    Inteiro(123, 4, "CodigoFracionador"),
});

// Columns 127 to 150: the last field ends at 139 + 12 - 1 = 150, the MGV6 item width.
constexpr auto FimItemMGV6 = std::to_array<Campo>({
    Inteiro(127, 4, "CodigoExtra1"),
    Inteiro(131, 4, "CodigoExtra2"),
    Inteiro(135, 4, "CodigoConservacao"),
    TextoDireita(139, 12, "EAN13Fornecedor", u'0'),
});

// MGV5 keeps zeros where MGV6 has the extra-field codes.
constexpr auto FimItemMGV5 = std::to_array<Campo>({
    Preenche(127, 4, "CodigoExtra1", u'0'),
    Preenche(131, 4, "CodigoExtra2", u'0'),
    Inteiro(135, 4, "CodigoConservacao"),
    TextoDireita(139, 12, "EAN13Fornecedor", u'0'),
});

// Junta joins the three tables in order: columns 1 to 68, 69 to 126 and 127 to 150, 150 in all.
constexpr auto CamposItemMGV6 = Junta(InicioItem, MeioItem, FimItemMGV6);
// Differs from MGV6 only at columns 127 to 134, which hold zeros instead of the extra-field codes.
constexpr auto CamposItemMGV5 = Junta(InicioItem, MeioItem, FimItemMGV5);

// The older MGV5 version 1 item: the product's own code links its texts.
constexpr auto CamposItemMGV5Ver1 =
    Junta(InicioItem, std::to_array<Campo>({
                          Nomeado("CodigoInformacao", Inteiro(69, 6, "Codigo")),
                          Preenche(75, 3, "Reservado", u'0'),
                          Inteiro(78, 4, "Nutricional.Codigo"),
                          InteiroEsquerda(82, 1, "ImpValidade"),
                          InteiroEsquerda(83, 1, "ImpEmbalagem"),
                          Inteiro(84, 4, "CodigoFornecedor"),
                          TextoDireita(88, 12, "Lote", u'0'),
                          Preenche(100, 11, "Reservado", u'0'),
                          Preenche(111, 1, "Reservado", u'0'),
                          Preenche(112, 2, "Reservado", u'0'),
                      }));

// ---- Auxiliary records ------------------------------------------------------

constexpr auto CamposInformacao = std::to_array<Campo>({
    CodigoInformacao(1, 6),
    Texto(7, 100, "InformacaoExtra.Observacao"),
    Texto(107, 840, "InformacaoExtra.Receita"),
});

// "INFNUTRI.TXT", 45 characters: the form that MGV7 and Triunfo extend.
constexpr auto CamposNutricional = std::to_array<Campo>({
    Constante(1, "Tipo", u"N"),
    Inteiro(2, 6, "Nutricional.Codigo"),
    Constante(8, "Reservado", u"0"),
    Inteiro(9, 3, "Nutricional.Qtd"),
    Codigo(12, 1, "Nutricional.UndPorcao", codigos::UndPorcao),
    Inteiro(13, 2, "Nutricional.PartInteira"),
    Codigo(15, 1, "Nutricional.PartDecimal", codigos::PartDecimal),
    Codigo(16, 2, "Nutricional.MedCaseira", codigos::MedCaseira),
    Inteiro(18, 4, "Nutricional.ValorEnergetico"),
    Valor(22, 4, 1, "Nutricional.Carboidrato"),
    Valor(26, 3, 1, "Nutricional.Proteina"),
    Valor(29, 3, 1, "Nutricional.GorduraTotal"),
    Valor(32, 3, 1, "Nutricional.GorduraSaturada"),
    Valor(35, 3, 1, "Nutricional.GorduraTrans"),
    Valor(38, 3, 1, "Nutricional.Fibra"),
    Valor(41, 5, 1, "Nutricional.Sodio"),
});

// The RDC 429 block that MGV7 and Triunfo share (60 characters), numbered
// from 1 here and shifted into each record.
constexpr auto BlocoRdc429 = std::to_array<Campo>({
    Inteiro(1, 1, "Nutricional.QtdeAutomaticaPorcao429"),
    Inteiro(2, 3, "Nutricional.QtdePorcEmb429"),
    Inteiro(5, 3, "Nutricional.QtdePorcao429"),
    Codigo(8, 1, "Nutricional.UndPorcao429", codigos::UndPorcao429),
    Inteiro(9, 2, "Nutricional.PartIntMedidaCaseira429"),
    Codigo(11, 1, "Nutricional.PartDecMedidaCaseira429", codigos::PartDecimal429),
    Codigo(12, 2, "Nutricional.MedCaseira429", codigos::MedCaseira429),
    Inteiro(14, 4, "Nutricional.ValorEnergetico429"),
    Valor(18, 4, 1, "Nutricional.Carboidrato429"),
    Valor(22, 3, 1, "Nutricional.AcucaresTotais429"),
    Valor(25, 3, 1, "Nutricional.AcucaresAdicionados429"),
    Valor(28, 3, 1, "Nutricional.Proteinas429"),
    Valor(31, 3, 1, "Nutricional.GordurasTotais429"),
    Valor(34, 3, 1, "Nutricional.GordurasSaturadas429"),
    Valor(37, 3, 1, "Nutricional.GordurasTrans429"),
    Valor(40, 3, 1, "Nutricional.FibraAlimentar429"),
    Valor(43, 5, 1, "Nutricional.Sodio429"),
    Inteiro(48, 1, "Nutricional.AltoAcucar429"),
    Inteiro(49, 1, "Nutricional.AltoGordura429"),
    Inteiro(50, 1, "Nutricional.AltoSodio429"),
    Valor(51, 5, 1, "Nutricional.Lactose429"),
    Valor(56, 5, 1, "Nutricional.Galactose429"),
});

// MGV7: the 45 characters, "0000|", the RDC 429 block, the print flag and
// the four extended values.
constexpr auto CamposNutricionalMGV7 =
    Junta(CamposNutricional, std::to_array<Campo>({Constante(46, "Reservado", u"0000|")}),
          Desloca(BlocoRdc429, 50),
          std::to_array<Campo>({
              Inteiro(111, 1, "Nutricional.ImprimeLactoseGalactose"),
              Valor(112, 5, 2, "Nutricional.AcucaresAdicionadosEstendido429"),
              Valor(117, 5, 2, "Nutricional.AcucaresTotaisEstendido429"),
              Valor(122, 5, 2, "Nutricional.GordurasTotaisEstendido429"),
              Valor(127, 5, 2, "Nutricional.ProteinasEstendido429"),
          }));

// Triunfo: the 45 characters, "|" and the RDC 429 block.
constexpr auto CamposNutricionalTriunfo =
    Junta(CamposNutricional, std::to_array<Campo>({Constante(46, "Separador", u"|")}),
          Desloca(BlocoRdc429, 46));

// Thirty characters, 11 + 20 - 1, with no tare type or maximum; MGV5, MGV5 version 1 and Triunfo
// use it.
constexpr auto CamposTaraCurta = std::to_array<Campo>({
    Inteiro(1, 4, "Tara.Codigo"),
    Valor(5, 6, 3, "Tara.Valor"),
    Texto(11, 20, "Tara.Descricao"),
});

// Thirty-eight characters: the short record's fields behind a leading "N" and the type digit, plus
// the computed maximum in columns 13 to 18.
constexpr auto CamposTaraLonga = std::to_array<Campo>({
    Constante(1, "Tipo", u"N"),
    Inteiro(2, 4, "Tara.Codigo"),
    Inteiro(6, 1, "Tara.TipoTara"),
    Valor(7, 6, 3, "Tara.Valor"),
    Decodificado(Calculado(13, 6, "Tara.ValorMaximoTara", FormatoCampo::Valor,
                           AlinhamentoCampo::Direita, u'0', MaximoTara,
                           "Tara.ValorMaximoTara quando Tara.TipoTara é 1; senão 0", 3),
                 decodifica::MembroDoNome),
    Texto(19, 20, "Tara.Descricao"),
});

// Code, a 100-character observation, then 56-character text lines: the
// shape of the supplier, fractioner, conservation and extra-field records.
constexpr auto CamposFornecedor = std::to_array<Campo>({
    Inteiro(1, 4, "Fornecedor.Codigo"),
    Texto(5, 100, "Fornecedor.Observacao"),
    Texto(105, 56, "Fornecedor.Descricao1"),
    Texto(161, 56, "Fornecedor.Descricao2"),
    Texto(217, 56, "Fornecedor.Descricao3"),
    Texto(273, 56, "Fornecedor.Descricao4"),
    Texto(329, 56, "Fornecedor.Descricao5"),
});

// Three text lines, so 217 + 56 - 1 = 272 characters, against 384 for the five-line records.
constexpr auto CamposFracionador = std::to_array<Campo>({
    Inteiro(1, 4, "Fracionador.Codigo"),
    Texto(5, 100, "Fracionador.Observacao"),
    Texto(105, 56, "Fracionador.Descricao1"),
    Texto(161, 56, "Fracionador.Descricao2"),
    Texto(217, 56, "Fracionador.Descricao3"),
});

// Same shape and width as the fractioner record, filled from Conservacao.
constexpr auto CamposConservacao = std::to_array<Campo>({
    Inteiro(1, 4, "Conservacao.Codigo"),
    Texto(5, 100, "Conservacao.Observacao"),
    Texto(105, 56, "Conservacao.Descricao1"),
    Texto(161, 56, "Conservacao.Descricao2"),
    Texto(217, 56, "Conservacao.Descricao3"),
});

// The extra fields declare their lines out of order; the file wants 1 to 5.
constexpr auto CamposExtra1 = std::to_array<Campo>({
    Inteiro(1, 4, "Extra1.Codigo"),
    Texto(5, 100, "Extra1.Observacao"),
    Texto(105, 56, "Extra1.Linha1"),
    Texto(161, 56, "Extra1.Linha2"),
    Texto(217, 56, "Extra1.Linha3"),
    Texto(273, 56, "Extra1.Linha4"),
    Texto(329, 56, "Extra1.Linha5"),
});

constexpr auto CamposExtra2 = std::to_array<Campo>({
    Inteiro(1, 4, "Extra2.Codigo"),
    Texto(5, 100, "Extra2.Observacao"),
    Texto(105, 56, "Extra2.Linha1"),
    Texto(161, 56, "Extra2.Linha2"),
    Texto(217, 56, "Extra2.Linha3"),
    Texto(273, 56, "Extra2.Linha4"),
    Texto(329, 56, "Extra2.Linha5"),
});

// Two-digit code and 40-character name, 42 characters; Setor.Codigo also fills the first two
// columns of every MGV item line.
constexpr auto CamposDepartamento = std::to_array<Campo>({
    Inteiro(1, 2, "Setor.Codigo"),
    Texto(3, 40, "Setor.Descricao"),
});

// One key line per product.
constexpr auto CamposTecla = std::to_array<Campo>({
    Inteiro(1, 2, "Teclado.Codigo_Teclado"),
    Inteiro(3, 1, "Teclado.Pagina_Teclado"),
    Inteiro(4, 2, "Teclado.Tecla"),
    Inteiro(6, 6, "Codigo"),
    Constante(12, "Reservado", u"0"),
    Texto(13, 24, "Descricao"),
    Preenche(37, 255, "Reservado", u' '),
});

// One keyboard line per keyboard code.
constexpr auto CamposTeclado = std::to_array<Campo>({
    Constante(1, "Tipo", u"OBS"),
    Inteiro(4, 2, "Teclado.Codigo_Teclado"),
    Decodificado(Calculado(6, 100, "NomeTeclado", FormatoCampo::Texto, AlinhamentoCampo::Esquerda,
                           u' ', NomeTeclado, "\"TECLADO \" seguido de Teclado.Codigo_Teclado"),
                 decodifica::NomeTeclado),
});

// ---- When each record is due -------------------------------------------

bool TemTecla(const TZADeCargaBalItem& p) {
    // A key line is written for each product with a key; the plans give this step no Unico mode,
    // while the keyboard line in MGV6 and later does have it.
    return p.Teclado().Tecla > 0;
}
bool TemReceita(const TZADeCargaBalItem& p) {
    // More than two UTF-16 units, the same threshold at which AcertaCodigoInformacao keeps a code,
    // so a product whose recipe code is cleared to 0 writes no information line.
    return p.InformacaoExtra().Receita.size() > 2;
}
bool TemNutricional(const TZADeCargaBalItem& p) {
    // This test and those below ask for a code above 0, so 0 and negative codes write no record.
    return p.Nutricional().Codigo > 0;
}
bool TemTara(const TZADeCargaBalItem& p) {
    // Tara.Codigo decides the tare line, while the item line carries the separate CodigoTara
    // member at column 119; nothing here ties the two together.
    return p.Tara().Codigo > 0;
}
bool TemFornecedor(const TZADeCargaBalItem& p) {
    // Same split for suppliers: Fornecedor.Codigo decides the line while CodigoFornecedor fills
    // columns 87 to 90 of the item.
    return p.Fornecedor().Codigo > 0;
}
bool TemFracionador(const TZADeCargaBalItem& p) {
    return p.Fracionador().Codigo > 0;
}
bool TemConservacao(const TZADeCargaBalItem& p) {
    return p.Conservacao().Codigo > 0;
}
bool TemExtra1(const TZADeCargaBalItem& p) {
    return p.Extra1().Codigo > 0;
}
bool TemExtra2(const TZADeCargaBalItem& p) {
    return p.Extra2().Codigo > 0;
}
bool TemSetor(const TZADeCargaBalItem& p) {
    return p.Setor().Codigo > 0;
}

// ---- Plans ------------------------------------------------------------------

using T = TipoLista;
// Given to the auxiliary steps, whose records several products can share by code; the item and key
// steps, one line per product, take the default mode.
constexpr ModoPasso Unico = ModoPasso::AcrescentaSeAusente;
// Turns a TipoLista into the int that Passo takes; ListaTeclados in PassosMGV6Com is used without
// it.
constexpr int L(T t) {
    return static_cast<int>(t);
}

// The lines of one product in the order the scales expect: item, keyboard
// and key, information, nutrition, tare, supplier, fractioner, conservation,
// extra fields, department.
constexpr auto PassosMGV5Ver1 = std::to_array<Passo>({
    {L(T::Itens), &RegistroItemMGV5Ver1},
    {L(T::Receita), &RegistroInformacaoMGV, TemReceita, Unico},
    {L(T::Nutricional), &RegistroNutricionalMGV, TemNutricional, Unico},
    {L(T::Tara), &RegistroTaraCurta, TemTara, Unico},
    {L(T::Fornecedor), &RegistroFornecedorMGV, TemFornecedor, Unico},
    {L(T::Fracionador), &RegistroFracionadorMGV, TemFracionador, Unico},
    {L(T::Conservacao), &RegistroConservacaoMGV, TemConservacao, Unico},
    {L(T::Setor), &RegistroDepartamentoMGV, TemSetor, Unico},
});

constexpr auto PassosMGV5 = std::to_array<Passo>({
    {L(T::Itens), &RegistroItemMGV5},
    {L(T::Teclado), &RegistroTeclaMGV, TemTecla},
    {L(T::Receita), &RegistroInformacaoMGV, TemReceita, Unico},
    {L(T::Nutricional), &RegistroNutricionalMGV, TemNutricional, Unico},
    {L(T::Tara), &RegistroTaraCurta, TemTara, Unico},
    {L(T::Fornecedor), &RegistroFornecedorMGV, TemFornecedor, Unico},
    {L(T::Fracionador), &RegistroFracionadorMGV, TemFracionador, Unico},
    {L(T::Conservacao), &RegistroConservacaoMGV, TemConservacao, Unico},
    {L(T::Setor), &RegistroDepartamentoMGV, TemSetor, Unico},
});

// MGV6 and later: keyboard lines, the long tare (MGV6, MGV7) and the extra
// fields; they differ in their nutrition and tare records.
constexpr std::array<Passo, 12> PassosMGV6Com(const Registro* nutricional, const Registro* tara) {
    // Twelve steps: against MGV5 the keyboard line (Unico) now precedes the product's key line,
    // the nutrition and tare records come from the caller, and both extra-field records are added
    // before the department.
    return {{
        {L(T::Itens), &RegistroItemMGV6},
        {ListaTeclados, &RegistroTecladoMGV, TemTecla, Unico},
        {L(T::Teclado), &RegistroTeclaMGV, TemTecla},
        {L(T::Receita), &RegistroInformacaoMGV, TemReceita, Unico},
        {L(T::Nutricional), nutricional, TemNutricional, Unico},
        {L(T::Tara), tara, TemTara, Unico},
        {L(T::Fornecedor), &RegistroFornecedorMGV, TemFornecedor, Unico},
        {L(T::Fracionador), &RegistroFracionadorMGV, TemFracionador, Unico},
        {L(T::Conservacao), &RegistroConservacaoMGV, TemConservacao, Unico},
        {L(T::CampoExtra1), &RegistroExtra1MGV, TemExtra1, Unico},
        {L(T::CampoExtra2), &RegistroExtra2MGV, TemExtra2, Unico},
        {L(T::Setor), &RegistroDepartamentoMGV, TemSetor, Unico},
    }};
}

// MGV6: the 45-character nutrition line and the 38-character tare.
constexpr auto PassosMGV6 = PassosMGV6Com(&RegistroNutricionalMGV, &RegistroTaraLonga);
// MGV7: nutrition grows to 131 characters, that is 45, then "0000|" in 46 to 50, the RDC 429 block
// shifted by 50 into 51 to 110, the flag at 111 and four five-column values ending at 127 + 5 - 1
// = 131.
constexpr auto PassosMGV7 = PassosMGV6Com(&RegistroNutricionalMGV7, &RegistroTaraLonga);
// Triunfo: 106-character nutrition, 45 plus "|" at 46 and the block shifted by 46 into 47 to 106,
// with the short tare.
constexpr auto PassosTriunfo = PassosMGV6Com(&RegistroNutricionalTriunfo, &RegistroTaraCurta);

} // namespace

// Each width equals the column where the last field of its table ends, so changing a table means
// changing its width too.
constexpr Registro RegistroItemMGV6{"item", 150, false, CamposItemMGV6};
constexpr Registro RegistroItemMGV5{"item", 150, false, CamposItemMGV5};
// Version 1 stops at column 113: after the lot at 88 to 99 only 14 reserved zeros remain.
constexpr Registro RegistroItemMGV5Ver1{"item", 113, false, CamposItemMGV5Ver1};
// 6 + 100 + 840 = 946: code, observation and recipe.
constexpr Registro RegistroInformacaoMGV{"informacao", 946, false, CamposInformacao};
// The 45-character line that MGV5, MGV5 version 1 and MGV6 write; the MGV7 and Triunfo lines begin
// with its fields.
constexpr Registro RegistroNutricionalMGV{"nutricional", 45, false, CamposNutricional};
constexpr Registro RegistroNutricionalMGV7{"nutricional", 131, false, CamposNutricionalMGV7};
constexpr Registro RegistroNutricionalTriunfo{"nutricional", 106, false, CamposNutricionalTriunfo};
constexpr Registro RegistroTaraCurta{"tara", 30, false, CamposTaraCurta};
constexpr Registro RegistroTaraLonga{"tara", 38, false, CamposTaraLonga};
constexpr Registro RegistroFornecedorMGV{"fornecedor", 384, false, CamposFornecedor};
constexpr Registro RegistroFracionadorMGV{"fracionador", 272, false, CamposFracionador};
constexpr Registro RegistroConservacaoMGV{"conservacao", 272, false, CamposConservacao};
// Used only through PassosMGV6Com, so the MGV5 plans never write extra-field lines.
constexpr Registro RegistroExtra1MGV{"campo-extra-1", 384, false, CamposExtra1};
constexpr Registro RegistroExtra2MGV{"campo-extra-2", 384, false, CamposExtra2};
constexpr Registro RegistroDepartamentoMGV{"departamento", 42, false, CamposDepartamento};
// 255 trailing blanks from column 37 bring the key line to 291.
constexpr Registro RegistroTeclaMGV{"tecla", 291, false, CamposTecla};
// Three-letter "OBS", two-digit keyboard code and the 100-column name: 105.
constexpr Registro RegistroTecladoMGV{"teclado", 105, false, CamposTeclado};

// MGV5 version 1: the item and information records carry the product's own
// code and InformacaoExtra is left as it is.
constexpr PlanoEscrita PlanoMGV5Ver1{InformacaoPlano::ProprioCodigo, PassosMGV5Ver1};
// The item line and the information record take their code through the CodigoInformacao field at
// column 69 and column 1, where version 1 writes the product's Codigo.
constexpr PlanoEscrita PlanoMGV5{InformacaoPlano::Acertada, PassosMGV5};
// MGV6, MGV7 and Triunfo, the three plans built by PassosMGV6Com, pass a third argument true that
// the MGV5 plans leave out.
constexpr PlanoEscrita PlanoMGV6{InformacaoPlano::Acertada, PassosMGV6, true};
constexpr PlanoEscrita PlanoMGV7{InformacaoPlano::Acertada, PassosMGV7, true};
constexpr PlanoEscrita PlanoTriunfo{InformacaoPlano::Acertada, PassosTriunfo, true};

} // namespace cargabal
