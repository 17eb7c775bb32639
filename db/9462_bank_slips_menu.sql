-- The bank slips wizard's menu leaf under the receivables; matched by
-- nickname, so a leaf an administrator already made is left as it is.
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinRec', 'actFinRecEnviarBoleto', 'Gerar / Enviar Boletos', '0', 60);
