-- Menu leaves of purchasing: purchase requests served into a new quotation,
-- the batch releases of requisitions and of purchase requests, and the
-- priority of the requisitions. Matched by nickname, so a leaf an
-- administrator already made is left as it is.
EXECUTE PROCEDURE SP_MENU_FOLHA('actCompras', 'actLiberarRequisicaoMaterial', 'Liberação de Requisição de Material', '0', 8);
EXECUTE PROCEDURE SP_MENU_FOLHA('actCompras', 'actPrioridadeAtendRM', 'Prioridade de RM', '0', 9);
EXECUTE PROCEDURE SP_MENU_FOLHA('actCompras', 'actLiberarSc', 'Liberar S.C.', '0', 12);
EXECUTE PROCEDURE SP_MENU_FOLHA('actCompras', 'actAtendimentoSCPorCotacao', 'Atendimento de S.C. Por Cotação', '0', 28);
