-- The print layouts' menu leaf under "Configurações": the layout list, from
-- which layouts and their data-set groups are designed.
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTCON', 'actLayoutImpressao', 'Layouts de Impressão', '0', 8);
