-- Menu leaves of the fiscal registers (tax situations, CFOPs, CFOP messages
-- and standard messages), for new databases and for those made before these
-- screens existed. Rows are matched by nickname, so a leaf an administrator
-- already made is left as it is; the administration cell gets every right on
-- the leaves added here. The "Fiscal" group is made here when no earlier menu
-- script has made it.
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTTABGER', 'ACTCOMTABFIS', 'Fiscal', '1', 20);
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTCOMTABFIS', 'ACTCOMTABFISSITTRI', 'Código de Situação Tributária', '0', 6);
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTCOMTABFIS', 'ACTCOMTABFISNATOPE', 'Naturezas de Operação', '0', 7);
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTCOMTABFIS', 'ACTCOMTABFISMENCST', 'Mensagem - Operação Fiscal', '0', 8);
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTCOMTABFIS', 'ACTCOMTABFISMENPAD', 'Mensagens Padrão', '0', 9);
