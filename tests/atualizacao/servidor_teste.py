#!/usr/bin/env python3
"""Loopback HTTP server for the updater's tests.

Usage: servidor_teste.py RAIZ
Listens on 127.0.0.1 on a free port and prints the port on the first line.
Every request is appended to RAIZ/registro.txt (method, path, Cache-Control,
Authorization). Routes:
  /getversao?projeto=P   basic auth vandrel/qetprun; RAIZ/versoes/P.json when
                         present, else the fixed answers below, else an echo
  /arquivos/NOME         RAIZ/arquivos/NOME with Content-Length
                         (?passos=K&pausa=MS: in K pieces with a pause between them)
  /sem-tamanho/NOME      the same file without Content-Length (HEAD too)
  /lento/N?passos=K&pausa=MS   N bytes in K pieces with a pause between them
  /cai/N                 announces N bytes, sends half, drops the connection
  /erro/N[/...]          status N with an HTML page
  /anuncia/N/NOME        announces N bytes (HEAD too), sends a few, drops the connection
  /cresce/N              N bytes without Content-Length, in 1 MiB pieces
  /mudo/S/RESTO          says nothing for S seconds, then answers /RESTO
  anything else          404 with an HTML page
"""
import base64
import http.server
import os
import sys
import time
import urllib.parse

RAIZ = sys.argv[1]
AUTENTICACAO = 'Basic ' + base64.b64encode(b'vandrel:qetprun').decode()

RESPOSTAS = {
    'NaoExiste': (404, b'{"erro":"projeto desconhecido"}'),
    'Erro': (500, b'{"erro":"falha interna"}'),
    'Vazio': (200, b''),
    'NaoJson': (200, 'isto não é JSON'.encode()),
    'Numero': (200, b'42'),
    'Texto': (200, b'"OrbitraAtualizacao"'),
    'Maiuscula': (200, b'{"projeto":"Maiuscula","Versao":7,"url":"http://x/a.zip","nomeexe":"A.exe"}'),
    'Extra': (200, b'{"projeto":"Extra","versao":7,"url":"http://x/a.zip","nomeexe":"A.exe","canal":"beta"}'),
}


class Tratador(http.server.BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'

    def log_message(self, *args):
        pass

    def registra(self):
        with open(os.path.join(RAIZ, 'registro.txt'), 'a', encoding='utf-8') as f:
            f.write('%s %s cache=%s auth=%s\n' % (
                self.command, self.path, self.headers.get('Cache-Control', ''),
                self.headers.get('Authorization', '')))

    def cabecalhos(self, status, tamanho=None, tipo='application/octet-stream'):
        self.send_response(status)
        self.send_header('Content-Type', tipo)
        if tamanho is None:
            self.send_header('Connection', 'close')
            self.close_connection = True
        else:
            self.send_header('Content-Length', str(tamanho))
        self.end_headers()

    def responde(self, status, corpo, tipo='application/json', com_tamanho=True):
        self.cabecalhos(status, len(corpo) if com_tamanho else None, tipo)
        if self.command != 'HEAD':
            self.wfile.write(corpo)

    def do_HEAD(self):
        self.do_GET()

    def do_GET(self):
        self.registra()
        self.atende(self.path)

    def atende(self, caminho_pedido):
        url = urllib.parse.urlsplit(caminho_pedido)
        consulta = urllib.parse.parse_qs(url.query, keep_blank_values=True)
        caminho = urllib.parse.unquote(url.path)
        if caminho == '/getversao':
            return self.versao(consulta)
        for prefixo, com_tamanho in (('/arquivos/', True), ('/sem-tamanho/', False)):
            if caminho.startswith(prefixo):
                arquivo = os.path.join(RAIZ, 'arquivos', os.path.basename(caminho))
                if os.path.isfile(arquivo):
                    with open(arquivo, 'rb') as f:
                        corpo = f.read()
                    if 'pausa' in consulta:
                        return self.aos_poucos(corpo, consulta)
                    return self.responde(200, corpo, 'application/zip', com_tamanho)
        if caminho.startswith('/lento/'):
            return self.lento(int(caminho.split('/')[2]), consulta)
        if caminho.startswith('/mudo/'):
            partes = caminho_pedido.split('/', 3)
            time.sleep(float(partes[2]))
            return self.atende('/' + (partes[3] if len(partes) > 3 else ''))
        if caminho.startswith('/erro/'):
            return self.responde(int(caminho.split('/')[2]),
                                 b'<html><body>falha do servidor</body></html>', 'text/html')
        if caminho.startswith('/anuncia/'):
            self.cabecalhos(200, int(caminho.split('/')[2]))
            if self.command != 'HEAD':
                self.wfile.write(b'PK' * 512)
                self.wfile.flush()
                self.close_connection = True
                self.connection.shutdown(2)
            return None
        if caminho.startswith('/cresce/'):
            total = int(caminho.split('/')[2])
            self.cabecalhos(200)
            if self.command != 'HEAD':
                pedaco = b'\0' * (1024 * 1024)
                enviado = 0
                while enviado < total:
                    parte = pedaco[:min(len(pedaco), total - enviado)]
                    self.wfile.write(parte)
                    enviado += len(parte)
            return None
        if caminho.startswith('/cai/'):
            total = int(caminho.split('/')[2])
            self.cabecalhos(200, total)
            if self.command != 'HEAD':
                self.wfile.write(b'x' * (total // 2))
                self.wfile.flush()
                self.close_connection = True
                self.connection.shutdown(2)
            return None
        return self.responde(404, b'<html><body>pagina nao encontrada</body></html>', 'text/html')

    def lento(self, total, consulta):
        self.aos_poucos(b'y' * total, consulta)

    def aos_poucos(self, corpo, consulta):
        passos = int(consulta.get('passos', ['4'])[0])
        pausa = int(consulta.get('pausa', ['100'])[0]) / 1000.0
        total = len(corpo)
        self.cabecalhos(200, total)
        if self.command == 'HEAD':
            return
        enviado = 0
        for i in range(passos):
            fim = total * (i + 1) // passos
            self.wfile.write(corpo[enviado:fim])
            self.wfile.flush()
            enviado = fim
            if i + 1 < passos:
                time.sleep(pausa)

    def versao(self, consulta):
        if self.headers.get('Authorization') != AUTENTICACAO:
            self.send_response(401)
            self.send_header('WWW-Authenticate', 'Basic realm="versoes"')
            self.send_header('Content-Length', '0')
            self.end_headers()
            return
        projeto = consulta.get('projeto', [None])[0]
        arquivo = os.path.join(RAIZ, 'versoes', '%s.json' % projeto)
        if projeto and '/' not in projeto and os.path.isfile(arquivo):
            with open(arquivo, 'rb') as f:
                return self.responde(200, f.read())
        if projeto in RESPOSTAS:
            return self.responde(*RESPOSTAS[projeto])
        eco = '{"projeto":%s,"versao":7,"url":"http://x/a.zip","nomeexe":"A.exe"}' % (
            '"<ausente>"' if projeto is None else
            __import__('json').dumps(projeto, ensure_ascii=False))
        return self.responde(200, eco.encode())


class Servidor(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        # Clients that give up (time-outs, refused downloads) are expected.
        pass


def main():
    servidor = Servidor(('127.0.0.1', 0), Tratador)
    print(servidor.server_address[1], flush=True)
    servidor.serve_forever()


if __name__ == '__main__':
    main()
