var x: Double;
begin
  try
    try
      x := 1 / x;
    except
      on E: EZeroDivide do raise EConvertError.Create(E.ClassName);
    end;
  except
    on E: Exception do if E is EConvertError then x := Length((E as EConvertError).Message);
  end;
  try x := 1; finally x := 2; end;
  raise Exception.CreateFmt('%d', [1]);
end.
