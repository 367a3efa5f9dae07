-- Gatilhos que avisam "cargabal exportar --acompanhar --canal NOME" assim que
-- um produto ou um grupo muda, para a carga da balança acompanhar em
-- instantes em vez de esperar a próxima verificação (que continua valendo).
--
--   psql -h SERVIDOR -U USUARIO -d BANCO -v canal=NOME -f notificacao.sql
--
-- canal: o mesmo nome dado a --canal (maiúsculas e minúsculas contam); sem
-- -v canal, é orbitra_cargabal. Rodar o script de novo substitui os gatilhos
-- (e assim troca o canal). Para removê-los:
--   DROP TRIGGER orbitra_cargabal_avisa ON produto;
--   DROP TRIGGER orbitra_cargabal_avisa ON grupo;
--   DROP FUNCTION orbitra_cargabal_avisa();
--
-- Um aviso por comando, e só para comandos que podem mudar o que a exportação
-- lê: linhas incluídas ou excluídas, ou um UPDATE que grave uma das colunas
-- da consulta de produtos (a baixa de estoque a cada venda não avisa). O aviso
-- sai quando a transação é confirmada.
\set ON_ERROR_STOP on
\if :{?canal}
\else
  \set canal orbitra_cargabal
\endif

BEGIN;
SET LOCAL client_min_messages = warning;

CREATE OR REPLACE FUNCTION orbitra_cargabal_avisa() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  PERFORM pg_notify(TG_ARGV[0], TG_TABLE_NAME);
  RETURN NULL;
END
$$;

DROP TRIGGER IF EXISTS orbitra_cargabal_avisa ON produto;
CREATE TRIGGER orbitra_cargabal_avisa
  AFTER INSERT OR DELETE OR TRUNCATE
     OR UPDATE OF codproduto, descricao, preco, validade, codgrupo, unidademedida, inativo,
                  precofuturo
  ON produto FOR EACH STATEMENT
  EXECUTE FUNCTION orbitra_cargabal_avisa(:'canal');

DROP TRIGGER IF EXISTS orbitra_cargabal_avisa ON grupo;
CREATE TRIGGER orbitra_cargabal_avisa
  AFTER INSERT OR DELETE OR TRUNCATE OR UPDATE OF codgrupo, nomegrupo
  ON grupo FOR EACH STATEMENT
  EXECUTE FUNCTION orbitra_cargabal_avisa(:'canal');

COMMIT;
