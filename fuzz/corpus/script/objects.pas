var o: TFuzzObj; v: Variant; k: TKind;
begin
  with Obj do Value := Add(1, 2);
  o := Obj as TFuzzObj;
  v := o[1];
  v := Obj.ClassName;
  Obj.Free;
  k := kTwo;
  if (k in [kOne, kTwo]) and not (o is TFuzzObj) then JoinStr(v, 'a', ',');
end.
