#include "cargabal/Layout.hpp"

#include "cargabal/Formatacao.hpp"
#include "cargabal/ListaLinhas.hpp"

#include <array>

namespace cargabal {

namespace {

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
    v.Inteiro = LeInteiro(m, item);
    return v;
}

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

// Pads to the width on the fill side and never cuts.
void AcrescentaSemCorte(std::u16string& linha, std::u16string_view texto, const Campo& c) {
    const auto falta = c.Largura > static_cast<int>(texto.size())
                           ? static_cast<std::size_t>(c.Largura) - texto.size()
                           : std::size_t{0};
    if (c.Alinhamento == AlinhamentoCampo::Direita) {
        linha.append(falta, c.Preenchimento);
        linha.append(texto);
    } else {
        linha.append(texto);
        linha.append(falta, c.Preenchimento);
    }
}

// Every field goes through here: the one place where a value meets its
// field, and so where a later writer of bytes or a watcher of cut values
// plugs in.
void EscreveCampo(std::u16string& linha, const Campo& c, const ValorCampo& v) {
    BufferNumero buffer;
    std::u16string_view texto;
    switch (v.Tipo) {
    case ValorCampo::Tipo::Inteiro:
        texto = TextoInteiro(v.Inteiro, buffer);
        break;
    case ValorCampo::Tipo::Moeda:
        texto = TextoValor(v.Moeda, c.Decimais, buffer);
        break;
    case ValorCampo::Tipo::Texto:
        texto = v.Texto;
        break;
    }
    if (c.Estende) {
        AcrescentaSemCorte(linha, texto, c);
    } else if (c.Alinhamento == AlinhamentoCampo::Direita) {
        AcrescentaEsquerda(linha, texto, c.Largura, c.Preenchimento);
    } else {
        AcrescentaDireita(linha, texto, c.Largura, c.Preenchimento);
    }
}

std::u16string NovaLinha(const Registro& registro, const Contexto& contexto,
                         std::u16string& rascunho) {
    std::u16string linha;
    linha.reserve(static_cast<std::size_t>(registro.Tamanho) + (registro.Variavel ? 16 : 0));
    EscreveRegistro(linha, registro, contexto, rascunho);
    return linha;
}

void EscreveProduto(const PlanoEscrita& plano, TZADeCargaBalItem& item, int numero,
                    ListaLinhas* const* destinos, const ConfiguracaoNumerica& numeros,
                    std::u16string& rascunho) {
    const Contexto contexto{item, numero, CodigoInformacao(plano, item),
                            SeparadoresDoPlano(plano, numeros), nullptr};
    bool anteriorAcrescentou = false;
    for (const Passo& passo : plano.Passos) {
        ListaLinhas* lista = destinos[passo.Lista];
        const bool devido = lista != nullptr && (passo.Quando == nullptr || passo.Quando(item)) &&
                            (passo.Modo != ModoPasso::SeAnteriorAcrescentou || anteriorAcrescentou);
        if (!devido) {
            anteriorAcrescentou = false;
            continue;
        }
        std::u16string linha = NovaLinha(*passo.Registro, contexto, rascunho);
        if (passo.Modo == ModoPasso::AcrescentaSeAusente) {
            anteriorAcrescentou = lista->AddSeAusente(std::move(linha));
        } else {
            lista->Add(std::move(linha));
            anteriorAcrescentou = true;
        }
    }
}

} // namespace

ConfiguracaoNumerica SeparadoresDoPlano(const PlanoEscrita& plano,
                                        const ConfiguracaoNumerica& numeros) {
    ConfiguracaoNumerica separadores = numeros;
    if (plano.DecimalFixo != u'\0') {
        separadores.SeparadorDecimal = plano.DecimalFixo;
    }
    return separadores;
}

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

void EscreveRegistro(std::u16string& linha, const Registro& registro, const Contexto& contexto,
                     std::u16string& rascunho) {
    Contexto local = contexto;
    local.Linha = &linha;
    for (const Campo& c : registro.Campos) {
        EscreveCampo(linha, c, ValorDe(c, local, rascunho));
    }
}

std::u16string LinhaDoRegistro(const Registro& registro, const Contexto& contexto) {
    std::u16string rascunho;
    return NovaLinha(registro, contexto, rascunho);
}

void EscreveCarga(const PlanoEscrita* plano, TZADeCargaBalItens& produtos,
                  const DestinosCarga& listas, const ConfiguracaoNumerica& numeros,
                  const ProgressoDoProduto& progresso) {
    ListaLinhas teclados;
    // The computed texts of the whole walk share one buffer.
    std::u16string rascunho;
    rascunho.reserve(64);
    std::array<ListaLinhas*, QuantidadeDestinos> destinos{};
    for (std::size_t i = 0; i < listas.size(); ++i) {
        destinos[i] = listas[i];
    }
    destinos[ListaTeclados] = &teclados;
    const int total = produtos.Count();
    for (int i = 0; i < total; ++i) {
        TZADeCargaBalItem& item = produtos.Items(i);
        if (plano != nullptr) {
            EscreveProduto(*plano, item, i + 1, destinos.data(), numeros, rascunho);
        }
        if (progresso) {
            progresso(item, i, total);
        }
    }
    ListaLinhas* teclas = listas[static_cast<std::size_t>(TipoLista::Teclado)];
    if (plano != nullptr && plano->MesclaTeclados && teclas != nullptr && !teclados.Vazia()) {
        teclas->InsereNaFrente(teclados);
    }
}

namespace calculo {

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
