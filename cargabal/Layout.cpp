/*
 * Turns products into the bytes of load-file lines by walking a plan's steps, each writing one
 * record field by field through EscreveCampo, where a value is formatted, brought into the code
 * page, aligned in its width and, when findings are wanted, compared with what the record held.
 * PercursoCarga keeps the walk's state on the heap: the destination lists plus a private keyboard
 * list, one shared scratch text, the running product number and an optional RegistradorCarga.
 * Escreve is called once per product, then Conclui once, which moves the keyboard lines in front
 * of the key list and shifts the affected findings. EscreveCarga runs that whole sequence over a
 * product collection, and OrigemDoCampo describes a field's source for people.
 */
#include "cargabal/Layout.hpp"

#include "cargabal/ArquivoCarga.hpp"
#include "cargabal/ConjuntoBytes.hpp"
#include "cargabal/Formatacao.hpp"
#include "cargabal/ListaLinhas.hpp"
#include "cargabal/PaginaDeCodigo.hpp"

#include <array>
#include <memory>
#include <optional>
#include <stdexcept>

namespace cargabal {

namespace {

// Member kinds not handled by a case (and enumerations without a code table) reach the integer
// read at the end, keeping the default Tipo Inteiro, so an enumeration without codes is written as
// its ordinal.
ValorCampo ValorDoMembro(const Campo& c, const TZADeCargaBalItem& item) {
    const Membro& m = *c.DoMembro;
    ValorCampo v;
    switch (m.Tipo) {
    case TipoMembro::Texto:
        v.Tipo = ValorCampo::Tipo::Texto;
        v.Texto = LeTexto(m, item);
        return v;
    case TipoMembro::Moeda:
        v.Tipo = ValorCampo::Tipo::Moeda;
        v.Moeda = LeMoeda(m, item);
        return v;
    case TipoMembro::Real:
        // Real values become money first (nearest ten-thousandth, ties to
        // even), so that 0.57, held as 0.56999..., still prints as 0.57.
        v.Tipo = ValorCampo::Tipo::Moeda;
        v.Moeda = MoedaDeReal(LeReal(m, item));
        return v;
    case TipoMembro::Enumeracao:
        if (!c.Codigos.empty()) {
            v.Tipo = ValorCampo::Tipo::Texto;
            v.Texto = CodigoDe(c.Codigos, static_cast<int>(LeInteiro(m, item)));
            return v;
        }
        break;
    default:
        break;
    }
    // Integer kinds, Booleano and code-less enumerations all end here as integers.
    v.Inteiro = LeInteiro(m, item);
    return v;
}

// The Constante case and any unlisted origin share the tail below. A computed value's Texto may
// view into `rascunho`; EscreveRegistro hands the result straight to EscreveCampo, so it is used
// before the next computed field can overwrite that buffer.
ValorCampo ValorDe(const Campo& c, const Contexto& contexto, std::u16string& rascunho) {
    switch (c.Origem) {
    case OrigemCampo::Membro:
        return ValorDoMembro(c, contexto.Item);
    case OrigemCampo::Calculado:
        return c.Calcula(contexto, rascunho);
    case OrigemCampo::Constante:
        break;
    }
    ValorCampo v;
    v.Tipo = ValorCampo::Tipo::Texto;
    v.Texto = c.Constante;
    return v;
}

// The field into the line's bytes: `texto` aligned in the width on the fill
// side, cut to its first characters unless the field extends. With `trocas`,
// the code page rule is applied on the way and what it replaced (in the whole
// text, cut or not) is counted there.
void AcrescentaAlinhado(std::string& linha, std::u16string_view texto, const Campo& c,
                        TrocasPagina* trocas) {
    // A negative width counts as 0, and width 0 means neither fill nor cut. Example: width 5 with
    // "ABCDEFG" and no Estende cuts to "ABCDE" with no fill; "AB" right-aligned with fill '0'
    // gives "000AB".
    const auto largura = static_cast<std::size_t>(c.Largura > 0 ? c.Largura : 0);
    const bool corta = !c.Estende && largura > 0 && texto.size() > largura;
    const auto escreve = [&] {
        const std::size_t n = corta ? largura : texto.size();
        if (trocas != nullptr) {
            AcrescentaNaPagina(linha, texto, n, *trocas);
        } else {
            AcrescentaWindows1252(linha, texto.substr(0, n));
        }
    };
    // Taken from the full text size, so a cut text gets no fill.
    const std::size_t falta = largura > texto.size() ? largura - texto.size() : 0;
    if (c.Alinhamento == AlinhamentoCampo::Direita) {
        linha.append(falta, ByteWindows1252(c.Preenchimento));
        escreve();
    } else {
        escreve();
        linha.append(falta, ByteWindows1252(c.Preenchimento));
    }
}

// The record's value as the report shows it.
std::u16string ValorOriginal(const Campo& c, const ValorCampo& v, std::u16string_view texto,
                             const TrocasPagina& trocas) {
    // Member values are shown as the record holds them, not in the field's format: an integer as
    // its digits, money through TextoMoeda, a text as read, before any code page change.
    if (c.Origem != OrigemCampo::Membro) {
        // A computed text as it stood in the code page, before any cut.
        return trocas.Nenhuma() ? std::u16string(texto) : NaPaginaDeCodigo(texto);
    }
    switch (v.Tipo) {
    case ValorCampo::Tipo::Inteiro:
        return InteiroParaTexto(v.Inteiro);
    case ValorCampo::Tipo::Moeda:
        return Utf16(TextoMoeda(v.Moeda));
    case ValorCampo::Tipo::Texto:
        break;
    }
    return std::u16string(v.Texto);
}

// Constants are never annotated. The bytes of the member field named Codigo and of any field named
// ValorVenda are kept for RegistradorCarga::Item. One field can yield up to three findings:
// replaced controls, replaced characters and a cut, the cut test being the same as in
// AcrescentaAlinhado.
void Anota(AnotacoesLinha& anotacoes, const Campo& c, const ValorCampo& v,
           std::u16string_view texto, const TrocasPagina& trocas, std::string_view gravado,
           std::int64_t codigo) {
    if (c.Origem == OrigemCampo::Constante) {
        return;
    }
    if (c.Origem == OrigemCampo::Membro && c.Nome == "Codigo") {
        anotacoes.CodigoGravado = gravado;
    } else if (c.Nome == "ValorVenda") {
        anotacoes.PrecoGravado = gravado;
    }
    const auto anota = [&](TipoAchado tipo) {
        anotacoes.Achados.push_back(Achado{codigo,
                                           {},
                                           0,
                                           std::string(c.Nome),
                                           ValorOriginal(c, v, texto, trocas),
                                           TextoWindows1252(gravado),
                                           tipo});
    };
    if (trocas.Controles > 0) {
        anota(TipoAchado::ControleTrocado);
    }
    if (trocas.Caracteres > 0) {
        anota(TipoAchado::CaractereTrocado);
    }
    if (!c.Estende && c.Largura > 0 && texto.size() > static_cast<std::size_t>(c.Largura)) {
        // Only a member of text format counts as a text cut; a cut computed or numeric value is a
        // number cut.
        const bool texto = c.Formato == FormatoCampo::Texto && c.Origem == OrigemCampo::Membro;
        anota(texto ? TipoAchado::TextoCortado : TipoAchado::NumeroCortado);
    }
}

// Every field goes through here: the one place where a value meets its
// field and becomes the line's bytes. Texts that are not the layout's own
// constants (Urano's framing) are brought into the code page on the way, unit
// for unit, so that widths, cuts and sums work on what the file holds.
void EscreveCampo(std::string& linha, const Campo& c, const ValorCampo& v,
                  const Contexto& contexto) {
    // `buffer` holds the digits that `texto` may view, so it lives through both AcrescentaAlinhado
    // and Anota. Numbers and the layout's constants skip the code page, leaving `trocas` at zero,
    // so Anota reports no replacement for them.
    BufferNumero buffer;
    TrocasPagina trocas;
    std::u16string_view texto;
    bool naPagina = false;
    switch (v.Tipo) {
    case ValorCampo::Tipo::Inteiro:
        texto = TextoInteiro(v.Inteiro, buffer);
        break;
    case ValorCampo::Tipo::Moeda:
        texto = TextoValor(v.Moeda, c.Decimais, buffer);
        break;
    case ValorCampo::Tipo::Texto:
        texto = v.Texto;
        naPagina = c.Origem != OrigemCampo::Constante;
        break;
    }
    // Marks where this field's bytes begin, so Anota sees exactly the bytes written for it.
    const std::size_t inicio = linha.size();
    AcrescentaAlinhado(linha, texto, c, naPagina ? &trocas : nullptr);
    if (contexto.Anotacoes != nullptr) {
        Anota(*contexto.Anotacoes, c, v, texto, trocas, std::string_view(linha).substr(inicio),
              contexto.Item.Codigo);
    }
}

// Keeps the findings of one walk: a line's findings once the line is kept, the
// codes the item records wrote so far, and which findings sit in the key list
// (they move down when the keyboard lines go in front).
class RegistradorCarga {
public:
    explicit RegistradorCarga(DestinoAchados& destino) : FDestino(destino) {}

    // Each finding takes its list's file and the list's Count after the line was closed. Findings
    // in the key list are remembered by index so TecladosNaFrente can shift them later.
    void LinhaMantida(int lista, const ListaLinhas& destino, AnotacoesLinha& anotacoes) {
        const bool teclas = lista == static_cast<int>(TipoLista::Teclado);
        for (Achado& a : anotacoes.Achados) {
            a.Arquivo = Arquivo(lista);
            a.Linha = static_cast<std::size_t>(destino.Count());
            if (teclas) {
                FDasTeclas.push_back(FDestino.Achados.size());
            }
            FDestino.Achados.push_back(std::move(a));
        }
    }

    // The item record of a product: its written code must not repeat, and
    // its price must be above zero.
    void Item(const TZADeCargaBalItem& item, int lista, const ListaLinhas& destino,
              const AnotacoesLinha& anotacoes) {
        const auto anota = [&](std::string campo, std::u16string valor, std::u16string gravado,
                               TipoAchado tipo) {
            FDestino.Achados.push_back(
                Achado{item.Codigo, Arquivo(lista), static_cast<std::size_t>(destino.Count()),
                       std::move(campo), std::move(valor), std::move(gravado), tipo});
        };
        // An empty CodigoGravado (no Codigo member field) skips the check; a failed Insere is
        // taken as bytes already written by an earlier item record.
        if (!anotacoes.CodigoGravado.empty() && !FCodigos.Insere(anotacoes.CodigoGravado)) {
            anota("Codigo", InteiroParaTexto(item.Codigo),
                  TextoWindows1252(anotacoes.CodigoGravado), TipoAchado::CodigoRepetido);
        }
        // Zero counts as not positive, the same as a negative price.
        if (item.ValorVenda.Valor <= 0) {
            anota("ValorVenda", Utf16(TextoMoeda(item.ValorVenda)),
                  TextoWindows1252(anotacoes.PrecoGravado), TipoAchado::PrecoNaoPositivo);
        }
    }

    // Only key-list findings move; findings of the keyboard lines keep their place, since those
    // lines become the front of the list.
    void TecladosNaFrente(int quantos) {
        for (const std::size_t i : FDasTeclas) {
            FDestino.Achados[i].Linha += static_cast<std::size_t>(quantos);
        }
    }

private:
    // ListaTeclados lies past the file-name array, so it takes the key list's name, where its
    // lines end up.
    const std::string& Arquivo(int lista) const {
        const int real = lista == ListaTeclados ? static_cast<int>(TipoLista::Teclado) : lista;
        return FDestino.Arquivos[static_cast<std::size_t>(real)];
    }

    DestinoAchados& FDestino;
    ConjuntoBytes FCodigos; // as written, in bytes
    std::vector<std::size_t> FDasTeclas;
};

// A step runs when its list exists, its condition holds and, for SeAnteriorAcrescentou, the step
// before added a line. A skipped step clears anteriorAcrescentou, breaking the chain: with A
// AcrescentaSeAusente and B SeAnteriorAcrescentou, if A's line was already held FechaSeAusente
// returns false and B is skipped.
void EscreveProduto(const PlanoEscrita& plano, TZADeCargaBalItem& item, int numero,
                    ListaLinhas* const* destinos, const ConfiguracaoNumerica& numeros,
                    std::u16string& rascunho, RegistradorCarga* registrador) {
    AnotacoesLinha anotacoes;
    // Built once per product, so the information code is settled before the first line and every
    // step sees the same value.
    Contexto contexto{item, numero, CodigoInformacao(plano, item),
                      SeparadoresDoPlano(plano, numeros), nullptr};
    if (registrador != nullptr) {
        contexto.Anotacoes = &anotacoes;
    }
    bool anteriorAcrescentou = false;
    bool itemEscrito = false;
    for (const Passo& passo : plano.Passos) {
        ListaLinhas* lista = destinos[passo.Lista];
        const bool devido = lista != nullptr && (passo.Quando == nullptr || passo.Quando(item)) &&
                            (passo.Modo != ModoPasso::SeAnteriorAcrescentou || anteriorAcrescentou);
        if (!devido) {
            anteriorAcrescentou = false;
            continue;
        }
        // Cleared per line so the findings of a line dropped as a duplicate do not pass to the
        // next.
        anotacoes.Achados.clear();
        EscreveRegistro(lista->Abre(), *passo.Registro, contexto, rascunho);
        if (passo.Modo == ModoPasso::AcrescentaSeAusente) {
            anteriorAcrescentou = lista->FechaSeAusente();
        } else {
            lista->Fecha();
            anteriorAcrescentou = true;
        }
        // Findings count only for lines that were kept.
        if (registrador == nullptr || !anteriorAcrescentou) {
            continue;
        }
        registrador->LinhaMantida(passo.Lista, *lista, anotacoes);
        // Only a product's first item-list line gets the code and price checks, so a product with
        // several item lines is not reported as repeating its own code.
        if (passo.Lista == static_cast<int>(TipoLista::Itens) && !itemEscrito) {
            itemEscrito = true;
            registrador->Item(item, passo.Lista, *lista, anotacoes);
        }
    }
}

} // namespace

ConfiguracaoNumerica SeparadoresDoPlano(const PlanoEscrita& plano,
                                        const ConfiguracaoNumerica& numeros) {
    ConfiguracaoNumerica separadores = numeros;
    // Only the decimal separator is overridden; the rest of the regional settings pass through.
    if (plano.DecimalFixo != u'\0') {
        separadores.SeparadorDecimal = plano.DecimalFixo;
    }
    return separadores;
}

// Acertada may change the item, which is why it is not const; Nenhuma and unlisted values read
// InformacaoExtra().Codigo as it stands.
std::int32_t CodigoInformacao(const PlanoEscrita& plano, TZADeCargaBalItem& item) {
    switch (plano.Informacao) {
    case InformacaoPlano::Acertada:
        return item.AcertaCodigoInformacao();
    case InformacaoPlano::ProprioCodigo:
        return item.Codigo;
    case InformacaoPlano::Nenhuma:
        break;
    }
    return item.InformacaoExtra().Codigo;
}

// A local copy keeps the caller's context untouched. InicioLinha is where this record starts in a
// buffer that may hold earlier lines, so LinhaAteAqui sees only this record. Campo::Inicio is not
// consulted: columns follow from appending widths in table order.
void EscreveRegistro(std::string& linha, const Registro& registro, const Contexto& contexto,
                     std::u16string& rascunho) {
    Contexto local = contexto;
    local.Linha = &linha;
    local.InicioLinha = linha.size();
    for (const Campo& c : registro.Campos) {
        EscreveCampo(linha, c, ValorDe(c, local, rascunho), local);
    }
}

std::u16string LinhaDoRegistro(const Registro& registro, const Contexto& contexto) {
    std::string linha;
    std::u16string rascunho;
    EscreveRegistro(linha, registro, contexto, rascunho);
    return TextoWindows1252(linha);
}

// Destinos has one slot more than Listas; that slot points at this Estado's own Teclados, which
// stays put because Estado lives behind the unique_ptr.
struct PercursoCarga::Estado {
    Estado(const PlanoEscrita* p, const DestinosCarga& l, const ConfiguracaoNumerica& n,
           DestinoAchados* achados)
        : Plano(p), Listas(l), Numeros(n) {
        for (std::size_t i = 0; i < l.size(); ++i) {
            Destinos[i] = l[i];
        }
        Destinos[ListaTeclados] = &Teclados;
        if (achados != nullptr) {
            Registrador.emplace(*achados);
        }
        // The computed texts of the whole walk share one buffer.
        Rascunho.reserve(64);
    }

    const PlanoEscrita* Plano;
    DestinosCarga Listas;
    ConfiguracaoNumerica Numeros;
    ListaLinhas Teclados;
    std::array<ListaLinhas*, QuantidadeDestinos> Destinos{};
    std::optional<RegistradorCarga> Registrador;
    std::u16string Rascunho;
    int Escritos = 0;
    bool Concluido = false;
};

PercursoCarga::PercursoCarga(const PlanoEscrita* plano, const DestinosCarga& listas,
                             const ConfiguracaoNumerica& numeros, DestinoAchados* achados)
    : F(std::make_unique<Estado>(plano, listas, numeros, achados)) {}

PercursoCarga::~PercursoCarga() = default;

void PercursoCarga::Escreve(TZADeCargaBalItem& item) {
    // Refused after Conclui, since the keyboard lines have already been merged.
    if (F->Concluido) {
        throw std::logic_error("produto dado a um percurso já concluído");
    }
    // Incremented first, so the first product is number 1.
    ++F->Escritos;
    // A null plan still counts its products.
    if (F->Plano != nullptr) {
        EscreveProduto(*F->Plano, item, F->Escritos, F->Destinos.data(), F->Numeros, F->Rascunho,
                       F->Registrador ? &*F->Registrador : nullptr);
    }
}

void PercursoCarga::Conclui() {
    if (F->Concluido) {
        return;
    }
    // Set first so a second call returns at once. The merge needs the plan's flag, a key list and
    // keyboard lines; otherwise those lines go with the walk's state.
    F->Concluido = true;
    ListaLinhas* teclas = F->Listas[static_cast<std::size_t>(TipoLista::Teclado)];
    if (F->Plano != nullptr && F->Plano->MesclaTeclados && teclas != nullptr &&
        !F->Teclados.Vazia()) {
        teclas->InsereNaFrente(F->Teclados);
        if (F->Registrador) {
            F->Registrador->TecladosNaFrente(F->Teclados.Count());
        }
    }
}

int PercursoCarga::Produtos() const {
    return F->Escritos;
}

// Progress comes after each product is written, with the index from 0 and the collection's count.
void EscreveCarga(const PlanoEscrita* plano, TZADeCargaBalItens& produtos,
                  const DestinosCarga& listas, const ConfiguracaoNumerica& numeros,
                  const ProgressoDoProduto& progresso, DestinoAchados* achados) {
    PercursoCarga percurso(plano, listas, numeros, achados);
    const int total = produtos.Count();
    for (int i = 0; i < total; ++i) {
        TZADeCargaBalItem& item = produtos.Items(i);
        percurso.Escreve(item);
        if (progresso) {
            progresso(item, i, total);
        }
    }
    percurso.Conclui();
}

namespace calculo {

// The running number as an integer; the scratch text is not needed.
ValorCampo Numero(const Contexto& c, std::u16string&) {
    ValorCampo v;
    v.Inteiro = c.Numero;
    return v;
}

ValorCampo CodigoInformacao(const Contexto& c, std::u16string&) {
    ValorCampo v;
    v.Inteiro = c.CodigoInformacao;
    return v;
}

} // namespace calculo

namespace {

// Control characters (the Urano framing) are shown as \xNN.
std::string Visivel(std::u16string_view texto) {
    std::string r;
    for (const char16_t c : texto) {
        // Code units below 0x20 become two uppercase hex digits, e.g. 2 gives "\x02"; the rest go
        // through Utf8 one unit at a time.
        if (c < 0x20) {
            static constexpr char Hex[] = "0123456789ABCDEF";
            r += "\\x";
            r += Hex[c >> 4];
            r += Hex[c & 0xF];
        } else {
            r += Utf8(std::u16string_view(&c, 1));
        }
    }
    return r;
}

// A member written as a code lists its codes: "Tipo: tpvPeso \"0\", ...".
std::string OrigemDoMembro(const Campo& campo) {
    const Membro& m = *campo.DoMembro;
    std::string r(m.Nome);
    if (campo.Codigos.empty()) {
        return r;
    }
    r += " como código:";
    // Each enumeration name is paired with the code at its ordinal, e.g. the first name with
    // CodigoDe(codigos, 0).
    for (std::size_t i = 0; i < m.Nomes.size(); ++i) {
        r += (i == 0 ? " " : ", ") + std::string(m.Nomes[i]) + " \"" +
             Visivel(CodigoDe(campo.Codigos, static_cast<int>(i))) + "\"";
    }
    return r;
}

} // namespace

int TamanhoDosCampos(const Registro& registro) {
    int soma = 0;
    for (const Campo& c : registro.Campos) {
        soma += c.Largura;
    }
    return soma;
}

std::string OrigemDoCampo(const Campo& campo) {
    switch (campo.Origem) {
    case OrigemCampo::Membro:
        return OrigemDoMembro(campo);
    case OrigemCampo::Calculado:
        return std::string(campo.Descricao);
    case OrigemCampo::Constante:
        break;
    }
    // A fill-only constant wider than 12 is summarized, e.g. width 40 with blanks gives constante:
    // 40 vezes " "; at 12 or fewer it is spelled out.
    constexpr int LongaDemais = 12;
    if (campo.Constante.empty() && campo.Largura > LongaDemais) {
        return "constante: " + std::to_string(campo.Largura) + " vezes \"" +
               Visivel(std::u16string_view(&campo.Preenchimento, 1)) + "\"";
    }
    const std::u16string texto =
        campo.Constante.empty()
            ? std::u16string(static_cast<std::size_t>(campo.Largura), campo.Preenchimento)
            : std::u16string(campo.Constante);
    return "constante \"" + Visivel(texto) + "\"";
}

} // namespace cargabal
