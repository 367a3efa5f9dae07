/*
 * Turns an errno value into a Portuguese phrase for a user message, with a fixed phrase for each
 * listed value and a fallback of the number plus, when the C library knows it, the symbolic name.
 */
#include "comum/ErroSistema.hpp"

#include <cerrno>
#include <cstring>

namespace comum {

std::string DescricaoErroSistema(int erro) {
    // Each case gives a constant phrase, so the text never depends on the process locale. ENXIO
    // and ENODEV share one phrase because both read to the user as a missing device.
    switch (erro) {
    case EACCES:
        return "permissão negada";
    case EPERM:
        return "operação não permitida";
    case ENOENT:
        return "arquivo ou diretório inexistente";
    case ENOSPC:
        return "não há espaço livre no disco";
    case EDQUOT:
        return "a cota de disco foi excedida";
    case EROFS:
        return "o sistema de arquivos é somente leitura";
    case EFBIG:
        return "o arquivo excede o tamanho máximo permitido";
    case EIO:
        return "erro de entrada e saída no disco";
    case EEXIST:
        return "o arquivo já existe";
    case ENOTDIR:
        return "não é um diretório";
    case EISDIR:
        return "é um diretório";
    case ENOTEMPTY:
        return "o diretório não está vazio";
    case ENAMETOOLONG:
        return "nome de arquivo muito longo";
    case ELOOP:
        return "links simbólicos demais no caminho";
    case EXDEV:
        return "o destino está em outro sistema de arquivos";
    case EBUSY:
        return "dispositivo ou recurso ocupado";
    case ETXTBSY:
        return "o arquivo é um programa em execução";
    case EMFILE:
        return "arquivos abertos demais neste programa";
    case ENFILE:
        return "arquivos abertos demais no sistema";
    case ENOMEM:
        return "memória insuficiente";
    case EINVAL:
        return "argumento inválido";
    case EAGAIN:
        return "recurso temporariamente indisponível";
    case EINTR:
        return "operação interrompida";
    case ENXIO:
    case ENODEV:
        return "dispositivo inexistente";
    case EBADF:
        return "descritor de arquivo inválido";
    case EPIPE:
        return "o canal foi fechado pela outra ponta";
    case ETIMEDOUT:
        return "tempo esgotado";
    case ECONNREFUSED:
        return "conexão recusada";
    case ENETUNREACH:
        return "rede inacessível";
    case EHOSTUNREACH:
        return "servidor inacessível";
    default:
        break;
    }
    // The symbolic name is the same in every locale and tells support staff
    // exactly what happened.
    std::string texto = "erro do sistema " + std::to_string(erro);
    // strerrorname_np is a GNU extension that returns null for a value it has no name for. The
    // text then ends at the number, as "erro do sistema N", instead of building a string from a
    // null pointer.
    if (const char* nome = ::strerrorname_np(erro)) {
        texto += std::string(" (") + nome + ")";
    }
    return texto;
}

} // namespace comum
