-- The report selection ("Relatórios"): every user reaches the stored reports
-- granted to him and prints them through a queue.
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTCON', 'ACTCONRELMODRELGER', 'Relatórios', '0', 21);
