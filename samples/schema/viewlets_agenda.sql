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
-- Sample schedules of the sample portal pages below (admin's page, a page
-- whose stored text is broken, ana's page): due rows, an item whose query
-- fails, one row not due for a hundred years, and a due name that is not on
-- its page.
INSERT INTO VIEWLETS_AGENDA (GUID, NAME_VIEWLET, TIPO_FREQUENCIA, FREQUENCIA) VALUES ('REF:ADMIN|admin|PORTAL', 'VendasPorUF', 0, 1);
INSERT INTO VIEWLETS_AGENDA (GUID, NAME_VIEWLET, TIPO_FREQUENCIA, FREQUENCIA) VALUES ('REF:ADMIN|admin|PORTAL', 'Quebrado', 0, 1);
INSERT INTO VIEWLETS_AGENDA (GUID, NAME_VIEWLET, TIPO_FREQUENCIA, FREQUENCIA) VALUES ('REF:ADMIN|admin|QUEBRADA', 'VendasPorUF', 0, 1);
INSERT INTO VIEWLETS_AGENDA (GUID, NAME_VIEWLET, TIPO_FREQUENCIA, FREQUENCIA) VALUES ('REF:USUARIOS|ana|PORTAL', 'VendasPorUF', 2, 30);
INSERT INTO VIEWLETS_AGENDA (GUID, NAME_VIEWLET, TIPO_FREQUENCIA, FREQUENCIA) VALUES ('REF:USUARIOS|ana|PORTAL', 'Clientes', 1, 12);
INSERT INTO VIEWLETS_AGENDA (GUID, NAME_VIEWLET, TIPO_FREQUENCIA, FREQUENCIA) VALUES ('REF:USUARIOS|ana|PORTAL', 'MaioresClientes', 0, 1);
INSERT INTO VIEWLETS_AGENDA (GUID, NAME_VIEWLET, TIPO_FREQUENCIA, FREQUENCIA) VALUES ('REF:USUARIOS|ana|PORTAL', 'VendasCatalogo', 0, 1);
INSERT INTO VIEWLETS_AGENDA (GUID, NAME_VIEWLET, TIPO_FREQUENCIA, FREQUENCIA) VALUES ('REF:USUARIOS|ana|PORTAL', 'Fantasma', 0, 1);
INSERT INTO VIEWLETS_AGENDA (GUID, NAME_VIEWLET, TIPO_FREQUENCIA, FREQUENCIA, ULTIMO_PROCESSO) VALUES ('REF:USUARIOS|ana|PORTAL', 'Abas', 0, 36500, CURRENT_TIMESTAMP);
-- The stored portal pages of ana (group USUARIOS) and admin (ADMIN) in the
-- user configuration store under their preference paths, a page whose
-- stored text is no page, and the viewlet ana's page references by
-- preference name (its other reference names a catalogue sample).
INSERT INTO KUVSYS_USERCONF (NOME, VALOR_G, TIPO_V) VALUES ('QUILLOMAR\WINREG\2\ADMIN\ADMIN\PORTAL\', '<portal><register guid="{5E1A7C20-6B3D-4F21-9A40-1C2D3E4F5A10}" description="Portal de admin" path=""/><bodytable><tr height="250"><td width="33" datacols="1"><bodytable><tr height="250"><td width="100" datacols="1"><dash.table name="VendasPorUF" caption="Vendas por UF"><query>select carteira.uf, sum(venda.valor) as VALOR</query></dash.table></td></tr></bodytable></td><td width="33" datacols="1"><bodytable><tr height="250"><td width="100" datacols="1"><dash.table name="Outra" caption="Vendas por categoria"><query>select produto.categoria, count(venda.venda) as VENDAS</query></dash.table></td></tr></bodytable></td><td width="34" datacols="1"><bodytable><tr height="250"><td width="100" datacols="1"><dash.table name="Quebrado" caption="Consulta quebrada"><query>select carteira.inexistente</query></dash.table></td></tr></bodytable></td></tr></bodytable></portal>', 1);
INSERT INTO KUVSYS_USERCONF (NOME, VALOR_G, TIPO_V) VALUES ('QUILLOMAR\WINREG\2\ADMIN\ADMIN\QUEBRADA\', 'isto nao e uma pagina', 1);
INSERT INTO KUVSYS_USERCONF (NOME, VALOR_G, TIPO_V) VALUES ('QUILLOMAR\WINREG\2\USUARIOS\ANA\PORTAL\', '<portal><register guid="{5E1A7C20-6B3D-4F21-9A40-1C2D3E4F5A01}" description="Portal de ana" path=""/><bodytable><tr height="250"><td width="33" datacols="1"><bodytable><tr height="250"><td width="100" datacols="1"><dash.table name="VendasPorUF" caption="Vendas por UF"><query>select carteira.uf, sum(venda.valor) as VALOR</query></dash.table></td></tr><tr height="250"><td width="100" datacols="1"><dash.card name="Clientes" caption="Clientes"><query>select carteira.nome, carteira.uf</query></dash.card></td></tr></bodytable></td><td width="33" datacols="1"><bodytable><tr height="250"><td width="100" datacols="1"><dash.notebook name="Abas" caption="Abas"><pages><dash.notebook.page caption="Produtos"><register guid="{5E1A7C20-6B3D-4F21-9A40-1C2D3E4F5A02}" description="" path=""/><bodytable><tr height="250"><td width="100" datacols="1"><dash.table name="PorCategoria" caption="Por categoria"><query>select produto.categoria, sum(venda.valor) as VALOR</query></dash.table></td></tr></bodytable></dash.notebook.page><dash.notebook.page caption="Cidades"><register guid="{5E1A7C20-6B3D-4F21-9A40-1C2D3E4F5A03}" description="" path=""/><bodytable><tr height="250"><td width="100" datacols="1"><dash.table name="PorCidade" caption="Por cidade"><query>select carteira.cidade, count(venda.venda) as VENDAS</query></dash.table></td></tr></bodytable></dash.notebook.page></pages></dash.notebook></td></tr></bodytable></td><td width="34" datacols="1"><bodytable><tr height="250"><td width="100" datacols="1"><dash.reference name="RefPreferencia" caption="Maiores clientes"><reference guid="" prefusuario="VIEWLET_ANA_MAIORES"/></dash.reference></td></tr><tr height="250"><td width="100" datacols="1"><dash.reference name="RefCatalogo" caption="Vendas por UF"><reference guid="{6A1C2E40-3B5D-4F7A-9C11-0A1B2C3D4E60}"/></dash.reference></td></tr></bodytable></td></tr></bodytable></portal>', 1);
INSERT INTO KUVSYS_USERCONF (NOME, VALOR_G, TIPO_V) VALUES ('VIEWLET_ANA_MAIORES', '<viewlet.preference><viewlet><dash.table name="MaioresClientes" caption="Maiores clientes"><query>select carteira.nome, sum(venda.valor) as VALOR</query></dash.table></viewlet></viewlet.preference>', 1);
