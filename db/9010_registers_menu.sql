-- Menu leaves of the register screens, for new databases and for those made
-- before these screens existed. Rows are matched by nickname, so a leaf an
-- administrator already made is left as it is; the administration cell gets
-- every right on the leaves added here.
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTTABGER', 'ACTTABGERUNFED', 'Estados', '0', 10);
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTTABGER', 'ACTTABGERPAIS', 'Países', '0', 11);
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTTABGER', 'ACTTABGERMUN', 'Municípios', '0', 12);
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTTABGER', 'ACTTABGERREG', 'Regiões', '0', 13);
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTTABGER', 'ACTTABGERFER', 'Feriados', '0', 14);
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTTABGER', 'ACTCOMTABFIS', 'Fiscal', '1', 20);
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTCOMTABFIS', 'ACTCOMTABFISCLAFIS', 'Classificação Fiscal', '0', 1);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFin', 'ACTTABELARATEIOCC', 'Tabela de Rateio por Centro de Custo', '0', 50);
