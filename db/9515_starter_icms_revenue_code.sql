-- Starter configuration: São Paulo's revenue code of the ICMS of the
-- company's own operations, which the EFD ICMS/IPI asks in COD_REC of
-- register E116 whenever a period has ICMS to pay (the file is refused
-- without it). The shipped company is in São Paulo.
-- Source: Portaria CAT 126, de 16/09/2011 (SEFAZ-SP, arrecadação de tributos
-- estaduais; GARE-ICMS code 046-2, "ICMS - Regime Periódico de Apuração"),
-- the code Portaria CAT 147, de 27/07/2009 (the EFD in São Paulo), has the
-- E116 of the periodic regime carry; read on 17/12/2026.
-- The due day is left unset: São Paulo fixes it per establishment, which
-- only the administrator knows (state register, "Dia Vencto. ICMS (mês
-- seguinte)"). A code an administrator already typed is kept.
UPDATE ALLUF SET CODRECEITAICMS = '046-2'
 WHERE PK_UF = 'SP' AND COALESCE(TRIM(CODRECEITAICMS), '') = '';
