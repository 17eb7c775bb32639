-- The catalogue of tables and fields the document-model generator offers,
-- kept by the administrators under "Configurações".
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTCON', 'ACTCONMODTAB', 'Cadastro de Campos e Tabelas', '0', 22);
