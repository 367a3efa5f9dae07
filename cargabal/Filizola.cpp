// Filizola load: "CADTXT.TXT", "SETORTXT.TXT", "NUTRI.TXT", "REC_ASS.TXT".
#include "cargabal/Escritas.hpp"
#include "cargabal/Modelos.hpp"
#include "cargabal/ZADeCargaBal.hpp"

namespace cargabal {

namespace {

using namespace campo;
// A run of four '0' characters, placed after each nutrition value.
constexpr Campo Zeros4(int inicio) {
    return Preenche(inicio, 4, "Reservado", u'0');
}

// Each field starts where the previous one ends: 1+6=7, 7+1=8, 8+22=30, 30+7=37, 37+3=40,
// 40+126=166. The last field covers 166 to 169, which is the record length.
constexpr auto CamposItem = std::to_array<Campo>({
    Inteiro(1, 6, "Codigo"),
    Codigo(7, 1, "Tipo", codigos::LetraTipoVenda),
    Texto(8, 22, "Descricao"),
    Valor(30, 7, 2, "ValorVenda"),
    Inteiro(37, 3, "Validade"),
    Preenche(40, 126, "Reservado", u' '),
    Valor(166, 4, 3, "Tara.Valor"),
});

// 1+12=13, 13+6=19, 19+4=23, and the key runs from 23 to 25, the length of this record.
constexpr auto CamposSetor = std::to_array<Campo>({
    Texto(1, 12, "Setor.Descricao"),
    Inteiro(13, 6, "Codigo"),
    Numero(19, 4),
    Inteiro(23, 3, "Teclado.Tecla"),
});

// The value fields alternate with their four-zero runs. The last run, at 128, ends on position
// 131, the record length.
constexpr auto CamposNutricional = std::to_array<Campo>({
    Inteiro(1, 6, "Codigo"),
    Texto(7, 35, "Nutricional.Descricao"),
    Inteiro(42, 5, "Nutricional.ValorEnergetico"),
    Zeros4(47),
    Valor(51, 5, 1, "Nutricional.Carboidrato"),
    Zeros4(56),
    Valor(60, 5, 1, "Nutricional.Proteina"),
    Zeros4(65),
    Valor(69, 5, 1, "Nutricional.GorduraTotal"),
    Zeros4(74),
    Valor(78, 5, 1, "Nutricional.GorduraSaturada"),
    Zeros4(83),
    Valor(87, 5, 1, "Nutricional.GorduraTrans"),
    Zeros4(92),
    Valor(96, 5, 1, "Nutricional.Fibra"),
    Zeros4(101),
    Preenche(105, 9, "Reservado", u'*'),
    Preenche(114, 9, "Reservado", u'*'),
    Valor(123, 5, 1, "Nutricional.Sodio"),
    Zeros4(128),
});

// The recipe text takes positions 25 to 864, so the "@" sits on 865, the last position of the
// record.
constexpr auto CamposReceita = std::to_array<Campo>({
    Preenche(1, 12, "Reservado", u' '),
    Inteiro(13, 6, "Codigo"),
    CodigoInformacao(19, 6),
    Texto(25, 840, "InformacaoExtra.Receita"),
    Constante(865, "Fim", u"@"),
});

// A sector line is wanted when the product has a sector description or a key greater than zero.
bool TemSetorOuTecla(const TZADeCargaBalItem& p) {
    return !p.Setor().Descricao.empty() || p.Teclado().Tecla > 0;
}
bool TemNutricional(const TZADeCargaBalItem& p) {
    return !p.Nutricional().Descricao.empty();
}
// A recipe of one or two characters gives no recipe line.
bool TemReceita(const TZADeCargaBalItem& p) {
    return p.InformacaoExtra().Receita.size() > 2;
}

using T = TipoLista;
// Each step names its list by a TipoLista value. The item step has no test, so it runs for every
// product; each other step runs only when its test holds.
constexpr auto Passos = std::to_array<Passo>({
    {static_cast<int>(T::Itens), &RegistroItemFilizola},
    {static_cast<int>(T::Setor), &RegistroSetorFilizola, TemSetorOuTecla},
    {static_cast<int>(T::Nutricional), &RegistroNutricionalFilizola, TemNutricional},
    {static_cast<int>(T::Receita), &RegistroReceitaFilizola, TemReceita,
     ModoPasso::AcrescentaSeAusente},
});

} // namespace

constexpr Registro RegistroItemFilizola{"item", 169, false, CamposItem};
constexpr Registro RegistroSetorFilizola{"setor", 25, false, CamposSetor};
constexpr Registro RegistroNutricionalFilizola{"nutricional", 131, false, CamposNutricional};
constexpr Registro RegistroReceitaFilizola{"receita", 865, false, CamposReceita};
// Every product's recipe code is settled, whether or not its line is kept.
constexpr PlanoEscrita PlanoFilizola{InformacaoPlano::Acertada, Passos};

// The lists are passed in the order Itens, Setor, Nutricional, Receita.
void TZADeCargaBal::GerarFilizola(ListaLinhas* Itens, ListaLinhas* Setor, ListaLinhas* Nutricional,
                                  ListaLinhas* Receita) {
    Escreve(Escritor::Filizola, std::nullopt, {Itens, Setor, Nutricional, Receita});
}

} // namespace cargabal
