-- The menu leaves of the fiscal registers, and the rights they check, in the
-- order they are made: leaves of one group at the same position show in the
-- order they were made. SP_MENU_FOLHA puts each under its parent's activity
-- and gives the administration cell every right on it.
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTCOMTABFIS', 'ACTCOMTABFISSERNOT', 'Séries de Nota Fiscal', '0', 5);
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTCOMTABFIS', 'ACTCOMTABFISSITTRI', 'Código de Situação Tributária', '0', 6);
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTCOMTABFIS', 'ACTCOMTABFISNATOPE', 'Naturezas de Operação', '0', 7);
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTCOMTABFIS', 'ACTCOMTABFISMENCST', 'Mensagem - Operação Fiscal', '0', 8);
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTCOMTABFIS', 'ACTCOMTABFISMENPAD', 'Mensagens Padrão', '0', 9);
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTCOMTABFIS', 'ACTCOMTABFISCLAICM', 'Classificação de ICMS', '0', 2);
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTTABGER', 'ACTTABGERSPP', 'Simples Empresas Pequeno Porte', '0', 60);
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTTABGER', 'ACTTABGERSME', 'Simples Micro Empresa', '0', 61);
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTCOMTABFIS', 'ACTCOMTABFISMAC', 'Fórmulas Fiscais', '0', 3);
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTCOMTABFIS', 'ACTCOMTABFISAUTMAC', 'Automação de Fórmulas Fiscais', '0', 4);
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTCOMTABFIS', 'ACTCOMTABFISOPENOT', 'Operações de Nota Fiscal', '0', 5);
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTCON', 'ACTCOMCONPRE', 'Preferências Comerciais', '0', 7);
