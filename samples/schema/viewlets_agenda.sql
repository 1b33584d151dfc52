-- Scheduled viewlets: one row per item of a user's stored portal page that
-- "ViewLets.ProcessSchedule" refreshes. GUID is the page's key
-- ("REF:" + group + "|" + user + "|" + context), NAME_VIEWLET the item's
-- name on it. A row is due when today is on or after the date of
-- ULTIMO_PROCESSO plus FREQUENCIA minutes (TIPO_FREQUENCIA 2), hours (1)
-- or days (otherwise); a new row's last run is 30 Dec 1899, so it is due at
-- once (a null would never be). The refresh writes the page's start time,
-- the item's error (empty on success) and how long it took (hh:nn:ss.zzz).
CREATE TABLE VIEWLETS_AGENDA (
  GUID VARCHAR(255) NOT NULL,
  NAME_VIEWLET VARCHAR(255) NOT NULL,
  TIPO_FREQUENCIA INTEGER DEFAULT 0 NOT NULL,
  FREQUENCIA INTEGER DEFAULT 1 NOT NULL,
  ULTIMO_PROCESSO TIMESTAMP DEFAULT '1899-12-30 00:00:00' NOT NULL,
  MSG_ERRO BLOB SUB_TYPE TEXT,
  TEMPO_PROCESSO VARCHAR(12),
  PRIMARY KEY (GUID, NAME_VIEWLET)
);
-- Sample schedules of the sample portal pages (samples/portal, stored for
-- their owners when this table is made): due rows of admin's and ana's
-- pages, with a minute and an hour frequency, items a reference names, a
-- due name that is not on its page, one row not due for a hundred years,
-- a page whose item's query fails and a page whose stored text is no page.
INSERT INTO VIEWLETS_AGENDA (GUID, NAME_VIEWLET, TIPO_FREQUENCIA, FREQUENCIA) VALUES ('REF:ADMIN|admin|ERROS', 'Quebrado', 0, 1);
INSERT INTO VIEWLETS_AGENDA (GUID, NAME_VIEWLET, TIPO_FREQUENCIA, FREQUENCIA) VALUES ('REF:ADMIN|admin|PORTAL', 'VendasUF', 0, 1);
INSERT INTO VIEWLETS_AGENDA (GUID, NAME_VIEWLET, TIPO_FREQUENCIA, FREQUENCIA) VALUES ('REF:ADMIN|admin|QUEBRADA', 'VendasUF', 0, 1);
INSERT INTO VIEWLETS_AGENDA (GUID, NAME_VIEWLET, TIPO_FREQUENCIA, FREQUENCIA) VALUES ('REF:USUARIOS|ana|PORTAL', 'VendasUF', 2, 30);
INSERT INTO VIEWLETS_AGENDA (GUID, NAME_VIEWLET, TIPO_FREQUENCIA, FREQUENCIA) VALUES ('REF:USUARIOS|ana|PORTAL', 'FichaCliente', 1, 12);
INSERT INTO VIEWLETS_AGENDA (GUID, NAME_VIEWLET, TIPO_FREQUENCIA, FREQUENCIA) VALUES ('REF:USUARIOS|ana|PORTAL', 'MinhasVendas', 0, 1);
INSERT INTO VIEWLETS_AGENDA (GUID, NAME_VIEWLET, TIPO_FREQUENCIA, FREQUENCIA) VALUES ('REF:USUARIOS|ana|PORTAL', 'VendasCatalogo', 0, 1);
INSERT INTO VIEWLETS_AGENDA (GUID, NAME_VIEWLET, TIPO_FREQUENCIA, FREQUENCIA) VALUES ('REF:USUARIOS|ana|PORTAL', 'Fantasma', 0, 1);
INSERT INTO VIEWLETS_AGENDA (GUID, NAME_VIEWLET, TIPO_FREQUENCIA, FREQUENCIA, ULTIMO_PROCESSO) VALUES ('REF:USUARIOS|ana|PORTAL', 'Resumo', 0, 36500, CURRENT_TIMESTAMP);
-- The failing page and the broken one, and the viewlet ana's page
-- references by preference name (its other reference names a catalogue
-- sample), in the user configuration store.
INSERT INTO KUVSYS_USERCONF (NOME, VALOR_G, TIPO_V) VALUES ('QUILLOMAR\WINREG\2\ADMIN\ADMIN\ERROS\', '<portal><register guid="{7B2D4F60-1A3C-4E5B-8D70-9C0A1B2C3D21}" description="Consultas com erro" path="REF:ADMIN|admin|ERROS"/><bodytable><tr height="250"><td width="100" datacols="1"><bodytable><tr height="250"><td width="100" datacols="1"><dash.table caption="Consulta quebrada" name="Quebrado"><items><item expression="carteira.inexistente" caption="X" exprtype="0"/></items></dash.table></td></tr></bodytable></td></tr></bodytable></portal>', 1);
INSERT INTO KUVSYS_USERCONF (NOME, VALOR_G, TIPO_V) VALUES ('QUILLOMAR\WINREG\2\ADMIN\ADMIN\QUEBRADA\', 'isto nao e uma pagina', 1);
INSERT INTO KUVSYS_USERCONF (NOME, VALOR_G, TIPO_V) VALUES ('PORTAL.MINHAS_VENDAS', '<viewlet.preference><viewlet><dash.table caption="Minhas vendas" name="MinhasVendas"><items><item expression="produto.categoria" caption="Categoria" exprtype="0"/><item expression="faturamento" caption="Faturamento" exprtype="1"/></items></dash.table></viewlet></viewlet.preference>', 1);
