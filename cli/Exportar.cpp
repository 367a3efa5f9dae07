// `cargabal exportar`: the window's export command without a display, for
// scheduled jobs. Reads the same settings file but never writes it.
#include "app/Configuracao.hpp"
#include "app/Exportacao.hpp"
#include "app/Texto.hpp"
#include "cargabal/GravacaoCarga.hpp"
#include "cargabal/ZADeCargaBal.hpp"
#include "cli/Acompanhar.hpp"
#include "cli/Comandos.hpp"
#include "cli/Relatorio.hpp"
#include "cli/Sinais.hpp"

#include <charconv>
#include <filesystem>
#include <iostream>
#include <optional>

namespace cli {

namespace {

using cargabal::TZADeCargaBalModelo;

void AjudaExportar(std::ostream& out) {
    out << "Uso: cargabal exportar [--ini ARQUIVO] [--modelo MODELO] [--destino PASTA] "
           "[--preco-futuro]\n"
           "                        [--relatorio ARQUIVO] [--estrito]\n"
           "                        [--acompanhar [--intervalo SEGUNDOS] [--canal NOME]]\n\n"
           "Exporta os produtos do banco para os arquivos de carga, como o botão Exportar.\n"
           "  --ini ARQUIVO    o único arquivo de configuração a ler (padrão: arquivo.ini ao\n"
           "                   lado do programa ou, instalado, o do usuário em\n"
           "                   ~/.config/orbitra-cargabal e o do sistema)\n"
           "  --modelo MODELO  marca da janela (Filizola, Toledo, Urano) ou nome de modelo\n"
           "                   (veja \"cargabal modelos\"); padrão: \"modelo\" do arquivo.ini\n"
           "  --destino PASTA  pasta dos arquivos; padrão: \"caminho\" do arquivo.ini\n"
           "  --preco-futuro   envia o preço futuro (só produtos com preço futuro > 0)\n"
           "  --relatorio ARQUIVO  grava, um objeto JSON por linha, cada valor gravado\n"
           "                   diferente do cadastro\n"
           "  --estrito        não grava nada quando um número seria cortado, um código\n"
           "                   se repete ou um preço não é positivo (saída 3)\n"
           "  --acompanhar     exporta e continua rodando: a cada intervalo verifica se algum\n"
           "                   produto da exportação mudou e só então exporta de novo,\n"
           "                   regravando só os arquivos cujo conteúdo mudou; termina com\n"
           "                   SIGTERM ou SIGINT, relê a configuração com SIGHUP\n"
           "  --intervalo SEGUNDOS  intervalo das verificações (padrão: 60; de 1 a 86400)\n"
           "  --canal NOME     verifica também a cada aviso (NOTIFY) neste canal do banco\n"
           "                   (veja share/orbitra-cargabal/notificacao.sql)\n\n"
           "Exemplo: cargabal exportar --modelo Toledo --destino /srv/balanca\n";
}

// A make of the window, mapped as the window maps it, or an enumerator name.
std::optional<TZADeCargaBalModelo> ModeloDoArgumento(std::string_view texto) {
    if (auto marca = loja::MarcaSemCaixa(texto)) {
        return loja::ModeloDaMarca(*marca);
    }
    for (int i = 0; i < cargabal::QuantidadeModelos; ++i) {
        const auto modelo = static_cast<TZADeCargaBalModelo>(i);
        if (loja::IgualSemCaixa(cargabal::NomeEnumerador(modelo), texto)) {
            return modelo;
        }
    }
    return std::nullopt;
}

struct Opcoes {
    std::optional<std::string> Ini, Modelo, Destino, Intervalo, Canal, Relatorio;
    bool PrecoFuturo = false;
    bool Acompanhar = false;
    bool Estrito = false;
    bool Ajuda = false;
};

// Empty with a message on stderr when the words are not valid usage.
std::optional<Opcoes> LeOpcoes(const Argumentos& args) {
    Opcoes o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::optional<std::string>* destino = a == "--ini"         ? &o.Ini
                                              : a == "--modelo"    ? &o.Modelo
                                              : a == "--destino"   ? &o.Destino
                                              : a == "--intervalo" ? &o.Intervalo
                                              : a == "--canal"     ? &o.Canal
                                              : a == "--relatorio" ? &o.Relatorio
                                                                   : nullptr;
        if (destino != nullptr) {
            if (i + 1 >= args.size()) {
                std::cerr << "A opção " << a << " precisa de um valor.\n";
                return std::nullopt;
            }
            *destino = args[++i];
        } else if (a == "--preco-futuro") {
            o.PrecoFuturo = true;
        } else if (a == "--acompanhar") {
            o.Acompanhar = true;
        } else if (a == "--estrito") {
            o.Estrito = true;
        } else if (a == "--help" || a == "-h") {
            o.Ajuda = true;
        } else {
            std::cerr << "Opção desconhecida: \"" << a << "\"\n";
            return std::nullopt;
        }
    }
    return o;
}

// The options of the always-current mode; empty with a message on stderr
// when they are not valid usage.
std::optional<TOpcoesAcompanhar> OpcoesAcompanhar(const Opcoes& o) {
    TOpcoesAcompanhar a;
    if (!o.Acompanhar) {
        if (o.Intervalo || o.Canal) {
            std::cerr << "As opções --intervalo e --canal só valem com --acompanhar.\n";
            return std::nullopt;
        }
        return a;
    }
    if (o.Relatorio) {
        std::cerr << "A opção --relatorio não vale com --acompanhar: o resumo dos achados de "
                     "cada exportação vai para a saída de erro.\n";
        return std::nullopt;
    }
    a.Estrito = o.Estrito;
    if (o.Intervalo) {
        const std::string& t = *o.Intervalo;
        const auto [fim, erro] =
            std::from_chars(t.data(), t.data() + t.size(), a.IntervaloSegundos);
        if (erro != std::errc{} || fim != t.data() + t.size() || a.IntervaloSegundos < 1 ||
            a.IntervaloSegundos > 86400) {
            std::cerr << "Intervalo inválido: \"" << t
                      << "\". Use um número inteiro de segundos, de 1 a 86400.\n";
            return std::nullopt;
        }
    }
    if (o.Canal) {
        // The server cuts longer names when listening, but pg_notify() refuses
        // them: the two would never meet.
        if (o.Canal->empty() || o.Canal->size() > 63) {
            std::cerr << "Nome de canal inválido: \"" << *o.Canal << "\". Use de 1 a 63 bytes.\n";
            return std::nullopt;
        }
        a.Canal = o.Canal;
    }
    return a;
}

// The settings of one export, the options over the files; empty with a
// message on stderr when they cannot be used.
std::optional<TAjustesExportacao> LeAjustes(const Opcoes& opcoes) {
    loja::TArquivosConfiguracao arquivos = loja::ArquivosConfiguracao();
    if (opcoes.Ini) {
        arquivos = loja::TArquivosConfiguracao::Unico(*opcoes.Ini);
        std::error_code ec;
        if (!std::filesystem::is_regular_file(*opcoes.Ini, ec)) {
            std::cerr << "Arquivo de configuração não encontrado: \"" << *opcoes.Ini << "\"\n";
            return std::nullopt;
        }
    }
    const loja::TConfiguracao cfg = loja::LeConfiguracao(arquivos);

    // Without --modelo the window's rule applies: the saved make is matched
    // without regard to case, and anything else keeps Filizola.
    auto modelo = TZADeCargaBalModelo::modFilizola;
    if (opcoes.Modelo) {
        const auto escolhido = ModeloDoArgumento(*opcoes.Modelo);
        if (!escolhido) {
            std::cerr << "Modelo desconhecido: \"" << *opcoes.Modelo
                      << "\". Use Filizola, Toledo, Urano ou um nome de \"cargabal modelos\".\n";
            return std::nullopt;
        }
        modelo = *escolhido;
    } else if (auto marca = loja::MarcaSemCaixa(cfg.Modelo)) {
        modelo = *loja::ModeloDaMarca(*marca);
    } else {
        std::cerr << "Aviso: o modelo \"" << cfg.Modelo << "\" de "
                  << loja::DescreveArquivos(arquivos)
                  << " não é uma marca da janela; usando Filizola.\n";
    }
    return TAjustesExportacao{cfg, modelo, opcoes.Destino.value_or(cfg.Caminho),
                              opcoes.PrecoFuturo};
}

} // namespace

int ComandoExportar(const Argumentos& args) {
    const auto opcoes = LeOpcoes(args);
    const auto acompanhar = opcoes ? OpcoesAcompanhar(*opcoes) : std::nullopt;
    if (!opcoes || !acompanhar) {
        AjudaExportar(std::cerr);
        return SaidaUso;
    }
    if (opcoes->Ajuda) {
        AjudaExportar(std::cout);
        return SaidaSucesso;
    }
    if (opcoes->Acompanhar) {
        return Acompanha([&opcoes] { return LeAjustes(*opcoes); }, *acompanhar);
    }
    const auto ajustes = LeAjustes(*opcoes);
    if (!ajustes) {
        return SaidaUso;
    }
    const loja::TConfiguracao& cfg = ajustes->Configuracao;
    loja::TDM1 dm;
    dm.ZConnection1.Server = cfg.Host;
    dm.ZConnection1.Password = cfg.Senha;
    dm.ZConnection1.Username = cfg.Login;
    dm.ZConnection1.Database = cfg.Nome;
    std::optional<ArquivoRelatorio> relatorio;
    if (opcoes->Relatorio) {
        std::string erro;
        relatorio = ArquivoRelatorio::Abre(*opcoes->Relatorio, erro);
        if (!relatorio) {
            std::cerr << erro << '\n';
            return SaidaUso;
        }
    }
    dm.ZConnection1.TempoLimiteConsulta = cfg.TempoLimite;
    cargabal::TZADeCargaBal gerador;
    gerador.Modelo = ajustes->Modelo;
    gerador.Estrito = opcoes->Estrito;
    TSinaisDeParada sinais;
    // The saving watches the signals itself. No progress callback: before
    // the saving a signal ends the command at once, and after it a stop must
    // not be reported as a load left unwritten.
    gerador.Interrupcao = sinais.Parada();
    try {
        // The rows go to the generator as they come, in memory only: the
        // query may wait on the server for a while, and a signal until the
        // files are written ends the command at once. Only the writing of
        // the files is guarded.
        loja::TLinhasProdutos linhas(dm, ajustes->PrecoFuturo);
        cargabal::CargaEmGeracao carga(gerador, ajustes->Pasta);
        linhas.Envia(carga);
        TSinaisDeParada::TGeracao geracao(sinais);
        carga.Conclui();
    } catch (const cargabal::ECargaRecusada& e) {
        sinais.TerminaSeRecebido(false);
        std::cerr << e.what() << '\n';
        ConcluiAchados(gerador.Achados(), relatorio);
        return SaidaRecusada;
    } catch (const std::exception&) {
        sinais.TerminaSeRecebido(false);
        throw;
    }
    sinais.TerminaSeRecebido(true);
    const int listagem = ListaArquivos(gerador.ArquivosGerados());
    const int relato = ConcluiAchados(gerador.Achados(), relatorio);
    return listagem != SaidaSucesso ? listagem : relato;
}

} // namespace cli
