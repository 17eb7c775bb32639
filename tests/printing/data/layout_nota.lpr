<?xml version="1.0" encoding="UTF-8"?>
<Layout Left="0" Top="0" Text="Nota de saída" Width="80" Height="66" DataSetName="" LineForInch="1/8" LoopDirection="0" LayoutID="ID_00112233445566778899AABBCCDDEEFF" DataSetGroup="NF SAIDA (COMPLETO)">
  <Objects>
    <Label Left="60" Top="0" Text="COUNT_PAGE" Width="8" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="Bold"/>
    <Label Left="0" Top="64" Text="TOTAL" Width="20" Height="1" HorzAlign="2" VertAlign="1" PrintMode="2" PMString="*** continua ***" FontName="Courier New" FontSize="8" FontColor="$00102030" FontStyle="Bold, Italic, Underline"/>
  </Objects>
  <Bands>
    <Band Left="0" Top="2" Text="" Width="80" Height="10" DataSetName="DADOS_NOTA" LineForInch="1/6" LoopDirection="0">
      <Objects>
        <Field Left="2" Top="1" Text="RAZAO" Width="40" Height="1" HorzAlign="0" VertAlign="0" PrintMode="1" PMString="" FontName="default" FontSize="10" FontColor="clDefault" FontStyle="" Format="" Wrap="False"/>
        <Field Left="50" Top="1" Text="CNPJ" Width="18" Height="1" HorzAlign="2" VertAlign="2" PrintMode="0" PMString="" FontName="default" FontSize="12" FontColor="clRed" FontStyle="Italic" Format="CNPJ_CPF" Wrap="false"/>
      </Objects>
    </Band>
    <Band Left="0" Top="14" Text="Itens" Width="80" Height="20" DataSetName="" LineForInch="1/6" LoopDirection="0">
      <Objects>
        <Label Left="0" Top="0" Text="Descrição" Width="30" Height="1" HorzAlign="1" VertAlign="0" PrintMode="0" PMString="" FontName="default" FontSize="10" FontColor="clDefault" FontStyle=""/>
      </Objects>
      <Bands>
        <Band Left="0" Top="1" Text="" Width="80" Height="2" DataSetName="ITENS_PRODUTOS" LineForInch="1/6" LoopDirection="2">
          <Objects>
            <Field Left="0" Top="0" Text="DESCRICAO" Width="30" Height="2" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="default" FontSize="10" FontColor="clDefault" FontStyle="" Format="" Wrap="True"/>
            <Field Left="60" Top="0" Text="VALOR" Width="14" Height="1" HorzAlign="3" VertAlign="0" PrintMode="0" PMString="" FontName="default" FontSize="10" FontColor="clDefault" FontStyle="" Format="0,00" Wrap="0"/>
          </Objects>
        </Band>
      </Bands>
    </Band>
  </Bands>
  <Properties>
    <Property Name="Linhas Pol." Value="8">
      <Ranges>
        <Item Value="6"/>
        <Item Value="8"/>
      </Ranges>
    </Property>
    <Property Name="Observação" Value="sem faixas"/>
  </Properties>
</Layout>
