<?xml version="1.0" encoding="UTF-8"?>
<Layout Left="0" Top="0" Text="Nota fiscal de saída" Width="80" Height="24" DataSetName="" LineForInch="1/8" LoopDirection="0" LayoutID="ID_NOTA_SAIDA_TESTE" DataSetGroup="NF SAIDA (COMPLETO)">
  <Objects>
    <Label Left="70" Top="0" Text="COUNT_PAGE" Width="8" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="Bold"/>
    <Label Left="1" Top="20" Text="TOTAL DA NOTA" Width="16" Height="1" HorzAlign="0" VertAlign="0" PrintMode="2" PMString="*** continua ***" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="Underline"/>
  </Objects>
  <Bands>
    <Band Left="0" Top="0" Text="Cabeçalho" Width="80" Height="24" DataSetName="Dados da Nota" LineForInch="1/8" LoopDirection="0">
      <Objects>
        <Label Left="1" Top="0" Text="NOTA FISCAL" Width="11" Height="1" HorzAlign="0" VertAlign="0" PrintMode="1" PMString="" FontName="Courier New" FontSize="8" FontColor="clBlack" FontStyle="Italic"/>
        <Field Left="30" Top="0" Text="NUMERO" Width="6" Height="1" HorzAlign="2" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="" Wrap="False"/>
        <Field Left="1" Top="1" Text="RAZAO" Width="40" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="12" FontColor="clBlack" FontStyle="" Format="" Wrap="False"/>
        <Field Left="50" Top="1" Text="CNPJ" Width="18" Height="1" HorzAlign="2" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="CNPJ_CPF" Wrap="False"/>
        <Field Left="40" Top="20" Text="OBS" Width="30" Height="3" HorzAlign="3" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="8" FontColor="clBlack" FontStyle="" Format="" Wrap="False"/>
      </Objects>
    </Band>
    <Band Left="0" Top="3" Text="" Width="40" Height="1" DataSetName="CFOPS DA NOTA" LineForInch="1/8" LoopDirection="0">
      <Objects>
        <Field Left="1" Top="0" Text="CFOP" Width="5" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="" Wrap="False"/>
        <Field Left="8" Top="0" Text="DESCRICAO" Width="30" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="" Wrap="False"/>
      </Objects>
    </Band>
    <Band Left="0" Top="5" Text="Itens" Width="80" Height="11" DataSetName="" LineForInch="1/8" LoopDirection="0">
      <Objects>
        <Label Left="1" Top="0" Text="Código Descrição" Width="24" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="Bold"/>
      </Objects>
      <Bands>
        <Band Left="0" Top="1" Text="" Width="80" Height="1" DataSetName="ITENS_PRODUTOS" LineForInch="1/8" LoopDirection="0">
          <Objects>
            <Field Left="1" Top="0" Text="PRODUTO" Width="6" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="" Wrap="False"/>
            <Field Left="8" Top="0" Text="DESCRICAO" Width="24" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="" Wrap="True"/>
            <Field Left="33" Top="0" Text="CODIGO_AUTOMATICO" Width="1" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="" Wrap="False"/>
            <Field Left="35" Top="0" Text="QUANTIDADE" Width="9" Height="1" HorzAlign="2" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="0,000" Wrap="False"/>
            <Field Left="45" Top="0" Text="VALOR_UNITARIO" Width="12" Height="1" HorzAlign="2" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="0,00" Wrap="False"/>
            <Field Left="58" Top="0" Text="VALOR_TOTAL_BRUTO" Width="14" Height="1" HorzAlign="2" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="0,00" Wrap="False"/>
          </Objects>
        </Band>
      </Bands>
    </Band>
    <Band Left="0" Top="17" Text="" Width="20" Height="1" DataSetName="DUPLICATAS" LineForInch="1/8" LoopDirection="1">
      <Objects>
        <Field Left="0" Top="0" Text="NUMERO_DUPLICATA" Width="9" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="" Wrap="False"/>
        <Field Left="10" Top="0" Text="VALOR" Width="9" Height="1" HorzAlign="2" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="0,00" Wrap="False"/>
      </Objects>
    </Band>
  </Bands>
  <Properties>
    <Property Name="Linhas Pol." Value="8">
      <Ranges>
        <Item Value="6"/>
        <Item Value="8"/>
      </Ranges>
    </Property>
  </Properties>
</Layout>
