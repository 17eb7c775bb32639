-- Starter configuration: the default print of the outgoing note, a text
-- layout of 80 columns ("Nota Fiscal de Saída", key NOTA_SAIDA_PADRAO) on the
-- data-set group "NF SAIDA (COMPLETO)", the one the note print and the batch
-- note print offer. The header shows the issuer, the note's number, series,
-- dates, nature of operation and first CFOP, the recipient with its
-- commercial address and the instalments (the receivable titles of the note;
-- a note still open shows the instalments its payment condition makes); one
-- line per item (code, description, NCM, CST, unit, quantity, unit value and
-- total), merged by the items' print groups as every note print merges them;
-- on the last page the tax and note totals and the transport. Its data sets
-- carry the names and columns the note print reads ("Dados da Nota",
-- "ITENS_PRODUTOS", "DUPLICATAS"). The group's one parameter is the note's
-- key.
-- Base rows the administrator may change: nothing is written when a layout
-- of that key or a group of that name is already there.

SET TERM ^ ;

EXECUTE BLOCK AS
  DECLARE LAYOUT BLOB SUB_TYPE TEXT;
  DECLARE GRUPO BLOB SUB_TYPE TEXT;
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM LAYOUTSXML WHERE PK_LAYOUTSXML = 'NOTA_SAIDA_PADRAO')
      AND NOT EXISTS (SELECT 1 FROM DATALOADERS WHERE UPPER(NOME) = 'NF SAIDA (COMPLETO)')) THEN
  BEGIN
    GRUPO = '';
    GRUPO = GRUPO || '<?xml version="1.0" encoding="UTF-8"?>' || ASCII_CHAR(10);
    GRUPO = GRUPO || '<DataSetGroup Name="NF SAIDA (COMPLETO)">' || ASCII_CHAR(10);
    GRUPO = GRUPO || '<DataSet DataSetName="Dados da Nota" SQL="SELECT P.PK_PEDIDONOTA, P.NUMERO, SN.SERIE, N.DATAEMISSAO, NS.DATASAIDA, NS.HORASAIDA, O.DESCRICAO AS NATUREZA, (SELECT FIRST 1 X.FK_CFOP FROM ITEMPEDIDONOTA X WHERE X.FK_PEDIDONOTA = P.PK_PEDIDONOTA ORDER BY X.NUMEROITEM, X.PK_ITEMPEDIDONOTA) AS CFOP, E.NOMEEMPRESA AS EMPRESA, E.CNPJ AS EMPRESA_CNPJ, E.IE AS EMPRESA_IE, TRIM(COALESCE(E.ENDERECO, '''')) || CASE WHEN TRIM(COALESCE(E.NUMERO, '''')) = '''' THEN '''' ELSE '', '' || TRIM(E.NUMERO) END || CASE WHEN TRIM(COALESCE(E.BAIRRO, '''')) = '''' THEN '''' ELSE '' - '' || TRIM(E.BAIRRO) END AS EMPRESA_ENDERECO, TRIM(COALESCE(ME.MUNICIPIO, '''')) || CASE WHEN E.FK_UF IS NULL THEN '''' ELSE '' / '' || E.FK_UF END AS EMPRESA_CIDADE, C.PK_CLIFOR AS CODIGO, COALESCE(N.RAZAOSOCIAL, C.NOME) AS NOME, COALESCE(N.CNPJ_CPF, C.CPF) AS CNPJ_CPF, COALESCE(EC.IE, C.RG) AS IE, TRIM(COALESCE(EC.ENDERECO, '''')) || CASE WHEN TRIM(COALESCE(EC.NUMERO, '''')) = '''' THEN '''' ELSE '', '' || TRIM(EC.NUMERO) END || CASE WHEN TRIM(COALESCE(EC.COMPLEMENTO, '''')) = '''' THEN '''' ELSE '' '' || TRIM(EC.COMPLEMENTO) END AS ENDERECO, EC.BAIRRO, MC.MUNICIPIO, EC.FK_UF AS UF, EC.CEP, I.BASEICMS, I.VLRICMS, I.BASESUBST, I.VLRSUBST, I.VLRIPI, P.TOTALPRODUTO, P.TOTALSERVICO, P.VLRFRETE, P.VLRSEGURO, P.VLROUTRASDESP, P.TOTALDESCONTOITEM, P.TOTALGERAL, T.NOME AS TRANSPORTADORA, CASE P.TIPOFRETE WHEN ''1'' THEN ''0-Emitente'' WHEN ''2'' THEN ''1-Destinatário'' WHEN ''3'' THEN ''2-Terceiros'' WHEN ''4'' THEN ''3-Próprio Remetente'' WHEN ''5'' THEN ''4-Próprio Destinatário'' WHEN ''9'' THEN ''9-Sem Frete'' ELSE P.TIPOFRETE END AS FRETE, N.CARACVOLUMES AS VOLUMES, N.CARACESPECIE AS ESPECIE, N.CARACMARCA AS MARCA, P.PESOBRUTO, P.PESOLIQUIDO FROM PEDIDONOTA P JOIN NOTASAIDA NS ON NS.PK_PEDIDONOTA = P.PK_PEDIDONOTA LEFT JOIN NOTA N ON N.PK_PEDIDONOTA = P.PK_PEDIDONOTA LEFT JOIN FATSERIENOTA SN ON SN.PK_SERIENOTA = N.FK_SERIENOTA LEFT JOIN FATOPERNOTA O ON O.PK_OPERNOTA = P.FK_OPERNOTA LEFT JOIN ALLEMPRESAS E ON E.PK_EMPRESAS = P.FK_EMPRESA LEFT JOIN ALLMUNICIPIO ME ON ME.PK_MUNICIPIO = E.FK_MUNICIPIO LEFT JOIN ALLCLIFOR C ON C.PK_CLIFOR = P.FK_CLIFOR LEFT JOIN ALLENDCLIFOR EC ON EC.PK_ENDCLIFOR = P.FK_ENDCOMERCIAL LEFT JOIN ALLMUNICIPIO MC ON MC.PK_MUNICIPIO = EC.FK_MUNICIPIO LEFT JOIN ALLCLIFOR T ON T.PK_CLIFOR = P.FK_TRANSP LEFT JOIN PEDIDONOTAIMPOSTO I ON I.PK_PEDIDONOTAIMPOSTO = P.FK_PEDIDONOTAIMPOSTO WHERE P.PK_PEDIDONOTA = :NOTA">' || ASCII_CHAR(10);
    GRUPO = GRUPO || '<Fields/>' || ASCII_CHAR(10);
    GRUPO = GRUPO || '</DataSet>' || ASCII_CHAR(10);
    GRUPO = GRUPO || '<DataSet DataSetName="ITENS_PRODUTOS" SQL="SELECT I.PK_ITEMPEDIDONOTA AS PKITEM, I.GRUPOIMPRESSAO, PR.PRODUTOSERVICO AS TIPOPROD, I.FK_PRODUTO AS PRODUTO, COALESCE(I.DESCRICAO, PR.DESCRICAO) AS DESCRICAO, COALESCE(I.DESCRICAO, PR.DESCRICAO) AS IMPRESSAO_DESC, I.ALIQIR AS ALIQUOTA_IR, I.ALIQISS AS ALIQUOTA_ISS, I.ALIQICMS AS ALIQUOTA_ICMS, I.ALIQIPI AS ALIQUOTA_IPI, I.ALIQINSS AS ALIQUOTA_INSS, I.ALIQCOFINS AS ALIQUOTA_COFINS, I.ALIQPIS AS ALIQUOTA_PIS, I.ALIQCSLL AS ALIQUOTA_CSLL, I.ALIQREDICMS AS ALIQUOTA_REDUCAO_ICMS, I.FK_CFOP AS CFOP, I.FK_UNIDADEFISICA AS UNIDADE_FISICA, I.SITTRIBUTARIA AS SITUACAO_TRIBUTARIA, CF.CODIGOREDUZIDO AS CLASSIFICACAO_REDUZIDO, I.VLRUNITARIO AS VALOR_UNITARIO, CAST(I.TOTALLIQUIDO / NULLIF(I.QUANTIDADE, 0) AS NUMERIC(18, 4)) AS VLR_UNIT_LIQ, I.TOTALBRUTO AS VALOR_TOTAL_BRUTO, I.TOTALLIQUIDO AS VALOR_TOTAL, I.QUANTIDADE, CF.CLASSIFICACAO, CAST(NULL AS CHAR(1)) AS CODIGO_AUTOMATICO FROM ITEMPEDIDONOTA I LEFT JOIN FATPRODUTO PR ON PR.PK_PRODUTO = I.FK_PRODUTO LEFT JOIN FATCLASFISCAL CF ON CF.PK_CLASFISCAL = I.FK_CLASFISCAL WHERE I.FK_PEDIDONOTA = :NOTA ORDER BY I.NUMEROITEM, I.PK_ITEMPEDIDONOTA">' || ASCII_CHAR(10);
    GRUPO = GRUPO || '<Fields/>' || ASCII_CHAR(10);
    GRUPO = GRUPO || '</DataSet>' || ASCII_CHAR(10);
    GRUPO = GRUPO || '<DataSet DataSetName="DUPLICATAS" SQL="SELECT CR.NUMDOCTO AS NUMERO_DUPLICATA, CR.VALORPARCELA AS VALOR, CR.DTVENCIMENTO AS VENCIMENTO, CR.DTEMISSAO AS EMISSAO FROM FINCREC CR WHERE CR.FK_ORIGEMDOC = 215 AND CR.FK_ORIGEMDOCID = :NOTA ORDER BY CR.DTVENCIMENTO, CR.NUMDOCTO">' || ASCII_CHAR(10);
    GRUPO = GRUPO || '<Fields/>' || ASCII_CHAR(10);
    GRUPO = GRUPO || '</DataSet>' || ASCII_CHAR(10);
    GRUPO = GRUPO || '</DataSetGroup>' || ASCII_CHAR(10);
    LAYOUT = '';
    LAYOUT = LAYOUT || '<?xml version="1.0" encoding="UTF-8"?>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Layout Left="0" Top="0" Text="Nota Fiscal de Saída" Width="81" Height="64" DataSetName="" LineForInch="1/6" LoopDirection="0" LayoutID="NOTA_SAIDA_PADRAO" DataSetGroup="NF SAIDA (COMPLETO)">' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Objects>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '</Objects>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Bands>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Band Left="0" Top="0" Text="Dados da Nota" Width="81" Height="64" DataSetName="Dados da Nota" LineForInch="1/6" LoopDirection="0">' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Objects>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Field Left="1" Top="0" Text="EMPRESA" Width="60" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="Bold" Format="" Wrap="False"/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Field Left="1" Top="1" Text="EMPRESA_ENDERECO" Width="80" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="" Wrap="False"/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Field Left="1" Top="2" Text="EMPRESA_CIDADE" Width="40" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="" Wrap="False"/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Label Left="1" Top="3" Text="CNPJ:" Width="5" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle=""/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Field Left="7" Top="3" Text="EMPRESA_CNPJ" Width="18" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="CNPJ_CPF" Wrap="False"/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Label Left="42" Top="3" Text="I.E.:" Width="5" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle=""/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Field Left="48" Top="3" Text="EMPRESA_IE" Width="20" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="" Wrap="False"/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Label Left="1" Top="4" Text="================================================================================" Width="80" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle=""/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Label Left="1" Top="5" Text="NOTA FISCAL" Width="11" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="Bold"/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Label Left="13" Top="5" Text="Nº" Width="2" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle=""/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Field Left="16" Top="5" Text="NUMERO" Width="10" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="Bold" Format="" Wrap="False"/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Label Left="28" Top="5" Text="Série:" Width="6" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle=""/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Field Left="35" Top="5" Text="SERIE" Width="5" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="" Wrap="False"/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Label Left="42" Top="5" Text="Emissão:" Width="8" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle=""/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Field Left="51" Top="5" Text="DATAEMISSAO" Width="10" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="" Wrap="False"/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Label Left="1" Top="6" Text="Natureza:" Width="9" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle=""/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Field Left="11" Top="6" Text="NATUREZA" Width="50" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="" Wrap="False"/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Label Left="63" Top="6" Text="CFOP:" Width="5" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle=""/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Field Left="69" Top="6" Text="CFOP" Width="6" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="" Wrap="False"/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Label Left="42" Top="7" Text="Saída:" Width="6" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle=""/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Field Left="51" Top="7" Text="DATASAIDA" Width="10" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="" Wrap="False"/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Field Left="62" Top="7" Text="HORASAIDA" Width="8" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="" Wrap="False"/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Label Left="1" Top="8" Text="================================================================================" Width="80" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle=""/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Label Left="1" Top="9" Text="Destinatário:" Width="13" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle=""/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Field Left="15" Top="9" Text="CODIGO" Width="8" Height="1" HorzAlign="2" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="" Wrap="False"/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Label Left="24" Top="9" Text="-" Width="1" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle=""/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Field Left="26" Top="9" Text="NOME" Width="55" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="" Wrap="False"/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Label Left="1" Top="10" Text="CNPJ/CPF:" Width="9" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle=""/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Field Left="15" Top="10" Text="CNPJ_CPF" Width="18" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="CNPJ_CPF" Wrap="False"/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Label Left="42" Top="10" Text="I.E.:" Width="5" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle=""/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Field Left="48" Top="10" Text="IE" Width="20" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="" Wrap="False"/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Label Left="1" Top="11" Text="Endereço:" Width="9" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle=""/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Field Left="15" Top="11" Text="ENDERECO" Width="66" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="" Wrap="False"/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Label Left="1" Top="12" Text="Bairro:" Width="7" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle=""/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Field Left="15" Top="12" Text="BAIRRO" Width="26" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="" Wrap="False"/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Label Left="42" Top="12" Text="CEP:" Width="4" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle=""/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Field Left="48" Top="12" Text="CEP" Width="9" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="CEP" Wrap="False"/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Label Left="1" Top="13" Text="Município:" Width="10" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle=""/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Field Left="15" Top="13" Text="MUNICIPIO" Width="26" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="" Wrap="False"/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Label Left="42" Top="13" Text="UF:" Width="3" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle=""/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Field Left="48" Top="13" Text="UF" Width="2" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="" Wrap="False"/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Label Left="1" Top="14" Text="--------------------------------------------------------------------------------" Width="80" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle=""/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Label Left="1" Top="47" Text="--------------------------------------------------------------------------------" Width="80" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle=""/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Label Left="1" Top="48" Text="Base ICMS:" Width="10" Height="1" HorzAlign="0" VertAlign="0" PrintMode="2" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle=""/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Field Left="17" Top="48" Text="BASEICMS" Width="14" Height="1" HorzAlign="2" VertAlign="0" PrintMode="2" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="0,00" Wrap="False"/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Label Left="42" Top="48" Text="Valor ICMS:" Width="11" Height="1" HorzAlign="0" VertAlign="0" PrintMode="2" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle=""/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Field Left="67" Top="48" Text="VLRICMS" Width="14" Height="1" HorzAlign="2" VertAlign="0" PrintMode="2" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="0,00" Wrap="False"/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Label Left="1" Top="49" Text="Base ICMS ST:" Width="13" Height="1" HorzAlign="0" VertAlign="0" PrintMode="2" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle=""/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Field Left="17" Top="49" Text="BASESUBST" Width="14" Height="1" HorzAlign="2" VertAlign="0" PrintMode="2" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="0,00" Wrap="False"/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Label Left="42" Top="49" Text="Valor ICMS ST:" Width="14" Height="1" HorzAlign="0" VertAlign="0" PrintMode="2" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle=""/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Field Left="67" Top="49" Text="VLRSUBST" Width="14" Height="1" HorzAlign="2" VertAlign="0" PrintMode="2" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="0,00" Wrap="False"/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Label Left="1" Top="50" Text="Total Produtos:" Width="15" Height="1" HorzAlign="0" VertAlign="0" PrintMode="2" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle=""/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Field Left="17" Top="50" Text="TOTALPRODUTO" Width="14" Height="1" HorzAlign="2" VertAlign="0" PrintMode="2" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="0,00" Wrap="False"/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Label Left="42" Top="50" Text="Total Serviços:" Width="15" Height="1" HorzAlign="0" VertAlign="0" PrintMode="2" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle=""/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Field Left="67" Top="50" Text="TOTALSERVICO" Width="14" Height="1" HorzAlign="2" VertAlign="0" PrintMode="2" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="0,00" Wrap="False"/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Label Left="1" Top="51" Text="Frete:" Width="6" Height="1" HorzAlign="0" VertAlign="0" PrintMode="2" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle=""/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Field Left="17" Top="51" Text="VLRFRETE" Width="14" Height="1" HorzAlign="2" VertAlign="0" PrintMode="2" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="0,00" Wrap="False"/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Label Left="42" Top="51" Text="Seguro:" Width="7" Height="1" HorzAlign="0" VertAlign="0" PrintMode="2" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle=""/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Field Left="67" Top="51" Text="VLRSEGURO" Width="14" Height="1" HorzAlign="2" VertAlign="0" PrintMode="2" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="0,00" Wrap="False"/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Label Left="1" Top="52" Text="Outras Desp.:" Width="13" Height="1" HorzAlign="0" VertAlign="0" PrintMode="2" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle=""/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Field Left="17" Top="52" Text="VLROUTRASDESP" Width="14" Height="1" HorzAlign="2" VertAlign="0" PrintMode="2" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="0,00" Wrap="False"/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Label Left="42" Top="52" Text="Valor IPI:" Width="10" Height="1" HorzAlign="0" VertAlign="0" PrintMode="2" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle=""/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Field Left="67" Top="52" Text="VLRIPI" Width="14" Height="1" HorzAlign="2" VertAlign="0" PrintMode="2" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="0,00" Wrap="False"/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Label Left="1" Top="53" Text="Descontos:" Width="10" Height="1" HorzAlign="0" VertAlign="0" PrintMode="2" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle=""/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Field Left="17" Top="53" Text="TOTALDESCONTOITEM" Width="14" Height="1" HorzAlign="2" VertAlign="0" PrintMode="2" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="0,00" Wrap="False"/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Label Left="42" Top="54" Text="TOTAL DA NOTA:" Width="14" Height="1" HorzAlign="0" VertAlign="0" PrintMode="2" PMString="*** continua ***" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="Bold"/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Field Left="63" Top="54" Text="TOTALGERAL" Width="18" Height="1" HorzAlign="2" VertAlign="0" PrintMode="2" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="Bold" Format="0,00" Wrap="False"/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Label Left="1" Top="55" Text="--------------------------------------------------------------------------------" Width="80" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle=""/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Label Left="1" Top="56" Text="Transportador:" Width="14" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle=""/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Field Left="16" Top="56" Text="TRANSPORTADORA" Width="40" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="" Wrap="False"/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Label Left="57" Top="56" Text="Frete:" Width="6" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle=""/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Field Left="64" Top="56" Text="FRETE" Width="17" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="" Wrap="False"/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Label Left="1" Top="57" Text="Volumes:" Width="8" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle=""/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Field Left="10" Top="57" Text="VOLUMES" Width="8" Height="1" HorzAlign="2" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="0,00" Wrap="False"/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Label Left="20" Top="57" Text="Espécie:" Width="8" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle=""/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Field Left="29" Top="57" Text="ESPECIE" Width="12" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="" Wrap="False"/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Label Left="42" Top="57" Text="Marca:" Width="6" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle=""/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Field Left="49" Top="57" Text="MARCA" Width="12" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="" Wrap="False"/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Label Left="1" Top="58" Text="Peso Bruto:" Width="11" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle=""/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Field Left="13" Top="58" Text="PESOBRUTO" Width="12" Height="1" HorzAlign="2" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="0,000" Wrap="False"/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Label Left="42" Top="58" Text="Peso Líquido:" Width="13" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle=""/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Field Left="56" Top="58" Text="PESOLIQUIDO" Width="12" Height="1" HorzAlign="2" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="0,000" Wrap="False"/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '</Objects>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '</Band>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Band Left="0" Top="15" Text="Duplicatas" Width="81" Height="4" DataSetName="" LineForInch="1/6" LoopDirection="0">' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Objects>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Label Left="1" Top="0" Text="Duplicatas:" Width="11" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle=""/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '</Objects>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Bands>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Band Left="0" Top="1" Text="" Width="40" Height="1" DataSetName="DUPLICATAS" LineForInch="1/6" LoopDirection="3">' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Objects>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Field Left="1" Top="0" Text="NUMERO_DUPLICATA" Width="12" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="" Wrap="False"/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Field Left="14" Top="0" Text="VENCIMENTO" Width="10" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="" Wrap="False"/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Field Left="25" Top="0" Text="VALOR" Width="14" Height="1" HorzAlign="2" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="0,00" Wrap="False"/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '</Objects>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '</Band>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '</Bands>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '</Band>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Band Left="0" Top="20" Text="Itens" Width="81" Height="26" DataSetName="" LineForInch="1/6" LoopDirection="0">' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Objects>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Label Left="1" Top="0" Text="Código" Width="10" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle=""/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Label Left="12" Top="0" Text="Descrição" Width="19" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle=""/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Label Left="32" Top="0" Text="NCM" Width="10" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle=""/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Label Left="43" Top="0" Text="CST" Width="3" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle=""/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Label Left="47" Top="0" Text="Un" Width="2" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle=""/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Label Left="49" Top="0" Text="Quantidade" Width="10" Height="1" HorzAlign="2" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle=""/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Label Left="60" Top="0" Text="Vlr. Unit." Width="10" Height="1" HorzAlign="2" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle=""/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Label Left="71" Top="0" Text="Vlr. Total" Width="10" Height="1" HorzAlign="2" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle=""/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '</Objects>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Bands>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Band Left="0" Top="1" Text="" Width="81" Height="1" DataSetName="ITENS_PRODUTOS" LineForInch="1/6" LoopDirection="0">' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Objects>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Field Left="1" Top="0" Text="PRODUTO" Width="10" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="" Wrap="False"/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Field Left="12" Top="0" Text="DESCRICAO" Width="19" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="" Wrap="False"/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Field Left="32" Top="0" Text="CLASSIFICACAO" Width="10" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="" Wrap="False"/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Field Left="43" Top="0" Text="SITUACAO_TRIBUTARIA" Width="3" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="" Wrap="False"/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Field Left="47" Top="0" Text="UNIDADE_FISICA" Width="2" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="" Wrap="False"/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Field Left="49" Top="0" Text="QUANTIDADE" Width="10" Height="1" HorzAlign="2" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="0,000" Wrap="False"/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Field Left="60" Top="0" Text="VALOR_UNITARIO" Width="10" Height="1" HorzAlign="2" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="0,0000" Wrap="False"/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '<Field Left="71" Top="0" Text="VALOR_TOTAL_BRUTO" Width="10" Height="1" HorzAlign="2" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="0,00" Wrap="False"/>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '</Objects>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '</Band>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '</Bands>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '</Band>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '</Bands>' || ASCII_CHAR(10);
    LAYOUT = LAYOUT || '</Layout>' || ASCII_CHAR(10);
    INSERT INTO DATALOADERS (NOME, XML) VALUES ('NF SAIDA (COMPLETO)', :GRUPO);
    INSERT INTO LAYOUTSXML (PK_LAYOUTSXML, NOME, FK_TIPOLAYOUTXML, XML)
      VALUES ('NOTA_SAIDA_PADRAO', 'Nota Fiscal de Saída', 'NFS', :LAYOUT);
  END
END^

SET TERM ; ^
