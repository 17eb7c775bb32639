-- Starter configuration: the default print of the purchase order, a text
-- layout of 80 columns ("Pedido de Compra", key PEDIDO_COMPRA_PADRAO) on the
-- data-set group "PEDIDO_COMPRA", which the purchase order's print dialog
-- offers. The header shows the company, the order's number, date and
-- validity, the supplier with its commercial address, the payment condition
-- and the carrier; one line per item (code, description, unit, quantity, unit
-- price, net total), and on the last page the order's totals. The group's
-- one parameter is the order's key.
-- Base rows the administrator may change: nothing is written when a layout
-- of that key or a group of that name is already there, and the company's
-- preferences are pointed at the layout only where no print kind was chosen.

SET TERM ^ ;

EXECUTE BLOCK AS
  DECLARE LAYOUT BLOB SUB_TYPE TEXT;
  DECLARE GRUPO BLOB SUB_TYPE TEXT;
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM LAYOUTSXML WHERE PK_LAYOUTSXML = 'PEDIDO_COMPRA_PADRAO')
      AND NOT EXISTS (SELECT 1 FROM DATALOADERS WHERE UPPER(NOME) = 'PEDIDO_COMPRA')) THEN
  BEGIN
    GRUPO = '';
    GRUPO = GRUPO || '<?xml version="1.0" encoding="UTF-8"?>' || ASCII_CHAR(10);
    GRUPO = GRUPO || '<DataSetGroup Name="PEDIDO_COMPRA">' || ASCII_CHAR(10);
    GRUPO = GRUPO || '<DataSet DataSetName="PEDIDO" SQL="SELECT P.PK_PEDIDONOTA, P.NUMERO, P.DATAGERACAO, ''PEDIDO DE COMPRA'' AS TITULO, D.DATAVALIDADE, E.NOMEEMPRESA AS EMPRESA, E.CNPJ AS EMPRESA_CNPJ, E.IE AS EMPRESA_IE, TRIM(COALESCE(E.ENDERECO, '''')) || CASE WHEN TRIM(COALESCE(E.NUMERO, '''')) = '''' THEN '''' ELSE '', '' || TRIM(E.NUMERO) END || CASE WHEN TRIM(COALESCE(E.BAIRRO, '''')) = '''' THEN '''' ELSE '' - '' || TRIM(E.BAIRRO) END AS EMPRESA_ENDERECO, TRIM(COALESCE(ME.MUNICIPIO, '''')) || CASE WHEN E.FK_UF IS NULL THEN '''' ELSE '' / '' || E.FK_UF END AS EMPRESA_CIDADE, E.TELEFONE AS EMPRESA_FONE, C.PK_CLIFOR AS CODIGO, C.NOME, C.CPF AS CNPJ_CPF, COALESCE(EC.IE, C.RG) AS IE, C.FONE, C.EMAIL, TRIM(COALESCE(EC.ENDERECO, '''')) || CASE WHEN TRIM(COALESCE(EC.NUMERO, '''')) = '''' THEN '''' ELSE '', '' || TRIM(EC.NUMERO) END || CASE WHEN TRIM(COALESCE(EC.COMPLEMENTO, '''')) = '''' THEN '''' ELSE '' '' || TRIM(EC.COMPLEMENTO) END AS ENDERECO, EC.BAIRRO, MC.MUNICIPIO, EC.FK_UF AS UF, EC.CEP, CP.DESCRICAO AS CONDICAO, T.NOME AS TRANSPORTADORA, P.TOTALPRODUTO, P.TOTALSERVICO, P.TOTALDESCONTOITEM, P.VLRFRETE, P.VLRSEGURO, P.VLROUTRASDESP, I.VLRIPI, I.VLRSUBST, P.TOTALGERAL FROM PEDIDONOTA P JOIN PEDIDOENTRADA D ON D.PK_PEDIDONOTA = P.PK_PEDIDONOTA LEFT JOIN ALLEMPRESAS E ON E.PK_EMPRESAS = P.FK_EMPRESA LEFT JOIN ALLMUNICIPIO ME ON ME.PK_MUNICIPIO = E.FK_MUNICIPIO LEFT JOIN ALLCLIFOR C ON C.PK_CLIFOR = P.FK_CLIFOR LEFT JOIN ALLENDCLIFOR EC ON EC.PK_ENDCLIFOR = P.FK_ENDCOMERCIAL LEFT JOIN ALLMUNICIPIO MC ON MC.PK_MUNICIPIO = EC.FK_MUNICIPIO LEFT JOIN FATCONDPAGTO CP ON CP.PK_CONDPAGTO = P.FK_CONDPAGTO LEFT JOIN ALLCLIFOR T ON T.PK_CLIFOR = P.FK_TRANSP LEFT JOIN PEDIDONOTAIMPOSTO I ON I.PK_PEDIDONOTAIMPOSTO = P.FK_PEDIDONOTAIMPOSTO WHERE P.PK_PEDIDONOTA = :PEDIDO">' || ASCII_CHAR(10);
    GRUPO = GRUPO || '<Fields/>' || ASCII_CHAR(10);
    GRUPO = GRUPO || '</DataSet>' || ASCII_CHAR(10);
    GRUPO = GRUPO || '<DataSet DataSetName="ITENS" SQL="SELECT I.NUMEROITEM, I.FK_PRODUTO AS PRODUTO, COALESCE(I.DESCRICAO, PR.DESCRICAO) AS DESCRICAO, I.FK_UNIDADEFISICA AS UNIDADE, I.QUANTIDADE, I.VLRUNITARIO, I.PERCDESCONTO, I.ALIQIPI, I.TOTALBRUTO, I.TOTALLIQUIDO FROM ITEMPEDIDONOTA I LEFT JOIN FATPRODUTO PR ON PR.PK_PRODUTO = I.FK_PRODUTO WHERE I.FK_PEDIDONOTA = :PEDIDO ORDER BY I.NUMEROITEM, I.PK_ITEMPEDIDONOTA">' || ASCII_CHAR(10);
    GRUPO = GRUPO || '<Fields/>' || ASCII_CHAR(10);
    GRUPO = GRUPO || '</DataSet>' || ASCII_CHAR(10);
    GRUPO = GRUPO || '</DataSetGroup>' || ASCII_CHAR(10);
    LAYOUT = '';
    LAYOUT = LAYOUT || '<?xml version="1.0" encoding="UTF-8"?>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Layout Left="0" Top="0" Text="Pedido de Compra" Width="81" Height="64" DataSetName="" LineForInch="1/6" LoopDirection="0" LayoutID="PEDIDO_COMPRA_PADRAO" DataSetGroup="PEDIDO_COMPRA">' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Objects>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '</Objects>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Bands>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Band Left="0" Top="0" Text="Cabeçalho" Width="81" Height="64" DataSetName="PEDIDO" LineForInch="1/6" LoopDirection="0">' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Objects>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Field Left="1" Top="0" Text="EMPRESA" Width="60" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="Bold" Format="" Wrap="False"/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Field Left="1" Top="1" Text="EMPRESA_ENDERECO" Width="80" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="" Wrap="False"/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Field Left="1" Top="2" Text="EMPRESA_CIDADE" Width="40" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="" Wrap="False"/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Label Left="42" Top="2" Text="Fone:" Width="5" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle=""/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Field Left="48" Top="2" Text="EMPRESA_FONE" Width="15" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="" Wrap="False"/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Label Left="1" Top="3" Text="CNPJ:" Width="5" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle=""/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Field Left="7" Top="3" Text="EMPRESA_CNPJ" Width="18" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="CNPJ_CPF" Wrap="False"/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Label Left="42" Top="3" Text="I.E.:" Width="5" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle=""/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Field Left="48" Top="3" Text="EMPRESA_IE" Width="20" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="" Wrap="False"/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Label Left="1" Top="4" Text="================================================================================" Width="80" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle=""/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Field Left="1" Top="5" Text="TITULO" Width="20" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="Bold" Format="" Wrap="False"/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Label Left="22" Top="5" Text="Nº" Width="2" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle=""/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Field Left="25" Top="5" Text="NUMERO" Width="12" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="Bold" Format="" Wrap="False"/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Label Left="42" Top="5" Text="Data:" Width="5" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle=""/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Field Left="48" Top="5" Text="DATAGERACAO" Width="10" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="" Wrap="False"/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Label Left="60" Top="5" Text="Validade:" Width="9" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle=""/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Field Left="70" Top="5" Text="DATAVALIDADE" Width="10" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="" Wrap="False"/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Label Left="1" Top="6" Text="================================================================================" Width="80" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle=""/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Label Left="1" Top="7" Text="Fornecedor:" Width="11" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle=""/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Field Left="13" Top="7" Text="CODIGO" Width="8" Height="1" HorzAlign="2" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="" Wrap="False"/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Label Left="22" Top="7" Text="-" Width="1" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle=""/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Field Left="24" Top="7" Text="NOME" Width="57" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="" Wrap="False"/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Label Left="1" Top="8" Text="CNPJ/CPF:" Width="9" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle=""/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Field Left="13" Top="8" Text="CNPJ_CPF" Width="18" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="CNPJ_CPF" Wrap="False"/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Label Left="42" Top="8" Text="I.E.:" Width="5" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle=""/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Field Left="48" Top="8" Text="IE" Width="20" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="" Wrap="False"/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Label Left="1" Top="9" Text="Endereço:" Width="9" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle=""/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Field Left="13" Top="9" Text="ENDERECO" Width="68" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="" Wrap="False"/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Label Left="1" Top="10" Text="Bairro:" Width="7" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle=""/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Field Left="13" Top="10" Text="BAIRRO" Width="28" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="" Wrap="False"/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Label Left="42" Top="10" Text="CEP:" Width="4" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle=""/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Field Left="48" Top="10" Text="CEP" Width="9" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="CEP" Wrap="False"/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Label Left="1" Top="11" Text="Cidade:" Width="7" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle=""/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Field Left="13" Top="11" Text="MUNICIPIO" Width="28" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="" Wrap="False"/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Label Left="42" Top="11" Text="UF:" Width="3" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle=""/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Field Left="48" Top="11" Text="UF" Width="2" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="" Wrap="False"/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Label Left="1" Top="12" Text="Fone:" Width="5" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle=""/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Field Left="13" Top="12" Text="FONE" Width="20" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="" Wrap="False"/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Label Left="42" Top="12" Text="E-mail:" Width="7" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle=""/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Field Left="50" Top="12" Text="EMAIL" Width="31" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="" Wrap="False"/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Label Left="1" Top="13" Text="Cond. Pagto:" Width="12" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle=""/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Field Left="14" Top="13" Text="CONDICAO" Width="27" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="" Wrap="False"/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Label Left="42" Top="13" Text="Transp.:" Width="8" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle=""/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Field Left="51" Top="13" Text="TRANSPORTADORA" Width="30" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="" Wrap="False"/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Label Left="1" Top="14" Text="--------------------------------------------------------------------------------" Width="80" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle=""/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Label Left="1" Top="55" Text="--------------------------------------------------------------------------------" Width="80" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle=""/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Label Left="1" Top="56" Text="Total Produtos:" Width="15" Height="1" HorzAlign="0" VertAlign="0" PrintMode="2" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle=""/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Field Left="17" Top="56" Text="TOTALPRODUTO" Width="14" Height="1" HorzAlign="2" VertAlign="0" PrintMode="2" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="0,00" Wrap="False"/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Label Left="42" Top="56" Text="Total Serviços:" Width="15" Height="1" HorzAlign="0" VertAlign="0" PrintMode="2" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle=""/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Field Left="67" Top="56" Text="TOTALSERVICO" Width="14" Height="1" HorzAlign="2" VertAlign="0" PrintMode="2" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="0,00" Wrap="False"/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Label Left="1" Top="57" Text="Descontos:" Width="10" Height="1" HorzAlign="0" VertAlign="0" PrintMode="2" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle=""/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Field Left="17" Top="57" Text="TOTALDESCONTOITEM" Width="14" Height="1" HorzAlign="2" VertAlign="0" PrintMode="2" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="0,00" Wrap="False"/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Label Left="42" Top="57" Text="Frete:" Width="6" Height="1" HorzAlign="0" VertAlign="0" PrintMode="2" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle=""/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Field Left="67" Top="57" Text="VLRFRETE" Width="14" Height="1" HorzAlign="2" VertAlign="0" PrintMode="2" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="0,00" Wrap="False"/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Label Left="1" Top="58" Text="Seguro:" Width="7" Height="1" HorzAlign="0" VertAlign="0" PrintMode="2" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle=""/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Field Left="17" Top="58" Text="VLRSEGURO" Width="14" Height="1" HorzAlign="2" VertAlign="0" PrintMode="2" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="0,00" Wrap="False"/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Label Left="42" Top="58" Text="Outras Despesas:" Width="16" Height="1" HorzAlign="0" VertAlign="0" PrintMode="2" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle=""/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Field Left="67" Top="58" Text="VLROUTRASDESP" Width="14" Height="1" HorzAlign="2" VertAlign="0" PrintMode="2" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="0,00" Wrap="False"/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Label Left="1" Top="59" Text="IPI:" Width="4" Height="1" HorzAlign="0" VertAlign="0" PrintMode="2" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle=""/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Field Left="17" Top="59" Text="VLRIPI" Width="14" Height="1" HorzAlign="2" VertAlign="0" PrintMode="2" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="0,00" Wrap="False"/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Label Left="42" Top="59" Text="ICMS ST:" Width="8" Height="1" HorzAlign="0" VertAlign="0" PrintMode="2" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle=""/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Field Left="67" Top="59" Text="VLRSUBST" Width="14" Height="1" HorzAlign="2" VertAlign="0" PrintMode="2" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="0,00" Wrap="False"/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Label Left="42" Top="61" Text="TOTAL GERAL:" Width="12" Height="1" HorzAlign="0" VertAlign="0" PrintMode="2" PMString="*** continua ***" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="Bold"/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Field Left="63" Top="61" Text="TOTALGERAL" Width="18" Height="1" HorzAlign="2" VertAlign="0" PrintMode="2" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="Bold" Format="0,00" Wrap="False"/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '</Objects>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '</Band>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Band Left="0" Top="15" Text="Itens" Width="81" Height="40" DataSetName="" LineForInch="1/6" LoopDirection="0">' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Objects>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Label Left="1" Top="0" Text="Item" Width="4" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle=""/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Label Left="6" Top="0" Text="Código" Width="13" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle=""/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Label Left="20" Top="0" Text="Descrição" Width="24" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle=""/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Label Left="45" Top="0" Text="Un" Width="3" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle=""/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Label Left="49" Top="0" Text="Quantidade" Width="10" Height="1" HorzAlign="2" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle=""/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Label Left="60" Top="0" Text="Vlr. Unit." Width="10" Height="1" HorzAlign="2" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle=""/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Label Left="71" Top="0" Text="Vlr. Total" Width="10" Height="1" HorzAlign="2" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle=""/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '</Objects>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Bands>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Band Left="0" Top="1" Text="" Width="81" Height="1" DataSetName="ITENS" LineForInch="1/6" LoopDirection="0">' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Objects>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Field Left="1" Top="0" Text="NUMEROITEM" Width="4" Height="1" HorzAlign="2" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="" Wrap="False"/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Field Left="6" Top="0" Text="PRODUTO" Width="13" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="" Wrap="False"/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Field Left="20" Top="0" Text="DESCRICAO" Width="24" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="" Wrap="False"/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Field Left="45" Top="0" Text="UNIDADE" Width="3" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="" Wrap="False"/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Field Left="49" Top="0" Text="QUANTIDADE" Width="10" Height="1" HorzAlign="2" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="0,000" Wrap="False"/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Field Left="60" Top="0" Text="VLRUNITARIO" Width="10" Height="1" HorzAlign="2" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="0,0000" Wrap="False"/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Field Left="71" Top="0" Text="TOTALLIQUIDO" Width="10" Height="1" HorzAlign="2" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="0,00" Wrap="False"/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '</Objects>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '</Band>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '</Bands>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '</Band>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '</Bands>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '</Layout>' || ASCII_CHAR(10);
    INSERT INTO DATALOADERS (NOME, XML) VALUES ('PEDIDO_COMPRA', :GRUPO);
    INSERT INTO LAYOUTSXML (PK_LAYOUTSXML, NOME, FK_TIPOLAYOUTXML, XML)
      VALUES ('PEDIDO_COMPRA_PADRAO', 'Pedido de Compra', 'NFS', :LAYOUT);
  END
END^

SET TERM ; ^

UPDATE FATPREFERENCIA SET TIPOIMPRESSAOPEDCOMPRA = 'M', LAYOUTMATRICPEDCOMP = 'PEDIDO_COMPRA_PADRAO'
 WHERE COALESCE(TRIM(TIPOIMPRESSAOPEDCOMPRA), '') = '' AND COALESCE(TRIM(LAYOUTMATRICPEDCOMP), '') = ''
   AND EXISTS (SELECT 1 FROM LAYOUTSXML WHERE PK_LAYOUTSXML = 'PEDIDO_COMPRA_PADRAO');
