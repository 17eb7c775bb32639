-- Menu leaves of material requisitions, their purposes and their service,
-- matched by nickname, so a leaf an administrator already made is left as it is.
EXECUTE PROCEDURE SP_MENU_FOLHA('actCompras', 'actRM', 'Requisição de Materiais', '0', 5);
EXECUTE PROCEDURE SP_MENU_FOLHA('actCompras', 'actRmFinalidade', 'Finalidade para Requisição de Material', '0', 6);
EXECUTE PROCEDURE SP_MENU_FOLHA('actCompras', 'actAtendimentoRM', 'Atendimento de Req. de Materiais', '0', 7);
