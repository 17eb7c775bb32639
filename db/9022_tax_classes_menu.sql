-- Menu leaves of the ICMS classes and of the Simples range tables, for new
-- databases and for those made before these screens existed; matched by
-- nickname, so a leaf an administrator already made is left as it is.
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTTABGER', 'ACTCOMTABFIS', 'Fiscal', '1', 20);
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTCOMTABFIS', 'ACTCOMTABFISCLAICM', 'Classificação de ICMS', '0', 2);
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTTABGER', 'ACTTABGERSPP', 'Simples Empresas Pequeno Porte', '0', 60);
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTTABGER', 'ACTTABGERSME', 'Simples Micro Empresa', '0', 61);
