-- Menu leaves of the printed commission report and of the consultation of
-- the commissions generated; matched by nickname, so a leaf an administrator
-- made stays.
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actRelatorioComissoes', 'Relatório de comissões', '0', 45);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actComissaoConsultaSintetica', 'Consulta das comissões geradas', '0', 46);
